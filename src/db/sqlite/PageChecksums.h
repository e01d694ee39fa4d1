#pragma once

// SQLite's own C API only: the host stand-in, which links no Qt, opens its file through it too.

namespace db::sqlite {

// The bytes each page of a database keeps at its end for its checksum.
constexpr int kPageChecksumBytes = 8;

// Makes SQLite's file access, for every connection this process opens from now on (the ODBC
// driver's too), keep a checksum in each page of a database file that reserves room for it,
// and refuse a page that does not match it with SQLITE_IOERR_DATA. A file without that room
// reads and writes as before. Registered once per process: where another copy of this code
// (the host's) has registered first, that one serves; ours goes when the code is unloaded.
void usePageChecksums();

// How many page reads this process's copy has refused so far. A driver that reports only
// SQLite's primary code ("disk I/O error") is told apart from a failing disk by it.
unsigned long refusedPages();

// Whether SQLite's extended result code says the file is damaged: a page its checksum refused,
// or a structure SQLite itself found broken.
bool meansDamaged(int extendedCode);

} // namespace db::sqlite
