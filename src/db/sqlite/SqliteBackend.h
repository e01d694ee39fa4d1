#pragma once

#include "../Backend.h"
#include "../DbError.h"

namespace db::sqlite {

// Our own connection to a database file. create: make the file when it does not exist.
std::unique_ptr<Connection> openFile(const QString &path, bool create = false,
                                     Dialect dialect = {});

// Adopts a connection the host opened. The host's handle stays open when ours goes away; the
// dialect is installed on it (functions and modules only, nothing the host relies on) and taken
// off again unless the host has closed the handle first (see AdoptedHandle). Once the host has
// closed it, every prepare raises a db::DatabaseError.
std::unique_ptr<Connection> adopt(sqlite3 *handle, Dialect dialect = {});

// Maps the file and widens the page cache: a report reads most of a large file, and mapped its
// pages cost no read call each. Every connection to the embedded host database gets this, also
// one that another library opens (the SQLite ODBC driver's).
void useMappedReads(sqlite3 *handle);

// The connection's last error, as every statement of ours reports it: a page whose checksum
// does not match, or a structure SQLite found broken, says the file is damaged.
DatabaseError lastError(sqlite3 *handle);

// The raw handle behind a connection of this backend (tests and the hostdb tool).
sqlite3 *handleOf(Connection &connection);

} // namespace db::sqlite
