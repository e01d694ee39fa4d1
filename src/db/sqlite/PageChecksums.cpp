#include "PageChecksums.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace db::sqlite {

namespace {

// A later copy whose registration differs takes another name.
constexpr char kName[] = "sumario-page-checksums-1";

// What the registered copy shares with every other copy of this code in the process.
struct Shared
{
    sqlite3_vfs *inner;
    std::atomic<unsigned long> refused;
};

// One open file: ours in front, the system's file access right behind it in the same block.
struct PageFile
{
    sqlite3_file base;
    sqlite3_file *inner;
    Shared *shared;
    bool mainDatabase;
    bool log; // the write-ahead log
    // The file's header reserves the checksum's room at the end of each page.
    bool sealed;
    int pageSize;
    // In the log: where the frames this connection has written and not yet committed start
    // (-1: none). Their sums are SQLite's to finish when it commits them.
    sqlite3_int64 ownFramesFrom;
    sqlite3_int64 committedFrame; // the last frame it committed with, whose page follows
};

constexpr int kInnerOffset = int((sizeof(PageFile) + 7) / 8 * 8);

PageFile *pageFile(sqlite3_file *file)
{
    return reinterpret_cast<PageFile *>(file);
}

sqlite3_file *innerOf(sqlite3_file *file)
{
    return pageFile(file)->inner;
}

sqlite3_vfs *innerVfs(sqlite3_vfs *vfs)
{
    return static_cast<Shared *>(vfs->pAppData)->inner;
}

std::uint32_t word(const unsigned char *bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

// Two running sums over the page's words, each fed by the other, as SQLite sums its log's
// frames: any one changed word changes the result. A page of zeros (one the file was extended
// by and never written) sums to zeros, which is what it holds.
void checksumOf(const unsigned char *page, int size, unsigned char out[kPageChecksumBytes])
{
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    for (int i = 0; i < size - kPageChecksumBytes; i += 8) {
        first += word(page + i) + second;
        second += word(page + i + 4) + first;
    }
    for (int k = 0; k < 4; ++k) {
        out[k] = static_cast<unsigned char>(first >> (8 * k));
        out[4 + k] = static_cast<unsigned char>(second >> (8 * k));
    }
}

bool matches(const unsigned char *page, int size)
{
    unsigned char sum[kPageChecksumBytes];
    checksumOf(page, size, sum);
    return std::memcmp(sum, page + size - kPageChecksumBytes, kPageChecksumBytes) == 0;
}

// SQLite reads and writes the header through the file before any other page: it says the
// page size and whether the pages carry checksums.
void learnHeader(PageFile *file, const void *data, int amount, sqlite3_int64 offset)
{
    const auto *header = static_cast<const unsigned char *>(data);
    if (offset != 0 || amount < 100 || std::memcmp(header, "SQLite format 3", 16) != 0)
        return;
    file->pageSize = header[16] << 8 | header[17] << 16; // 1 there means 65536
    file->sealed = header[20] == kPageChecksumBytes;
}

bool isPage(const PageFile *file, int amount, sqlite3_int64 offset)
{
    return file->sealed && amount == file->pageSize && offset % amount == 0;
}

// --- The write-ahead log: a header, then frames of a header and a page each. Every frame
// carries SQLite's own running sum over the frames before it and its own header and page, so
// a page read from the log is checked against that sum rather than against ours (SQLite sums
// a frame before it writes the page: a checksum put in then would not match its sum).

constexpr int kLogHeaderBytes = 32;
constexpr int kFrameHeaderBytes = 24;

std::uint32_t bigEndian(const unsigned char *bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
}

int readInner(PageFile *file, void *data, int amount, sqlite3_int64 offset)
{
    return file->inner->pMethods->xRead(file->inner, data, amount, offset);
}

// The log's page size, from its header, which SQLite writes before any frame.
bool learnLogPageSize(PageFile *file)
{
    if (file->pageSize == 0) {
        unsigned char header[kLogHeaderBytes];
        if (readInner(file, header, kLogHeaderBytes, 0) != SQLITE_OK)
            return false;
        file->pageSize = int(bigEndian(header + 8));
    }
    return file->pageSize > 0;
}

sqlite3_int64 frameStart(const PageFile *file, sqlite3_int64 offset)
{
    const sqlite3_int64 frame = file->pageSize + kFrameHeaderBytes;
    return kLogHeaderBytes + (offset - kLogHeaderBytes) / frame * frame;
}

// SQLite's sum of one frame, continuing from the one before it; the log's header says in which
// byte order its words are summed.
bool frameMatches(PageFile *file, const unsigned char *page, sqlite3_int64 start)
{
    unsigned char logHeader[kLogHeaderBytes];
    unsigned char header[kFrameHeaderBytes];
    unsigned char before[8];
    const sqlite3_int64 previous = start - (file->pageSize + kFrameHeaderBytes);
    if (readInner(file, logHeader, kLogHeaderBytes, 0) != SQLITE_OK ||
        readInner(file, header, kFrameHeaderBytes, start) != SQLITE_OK)
        return false;
    if (previous < kLogHeaderBytes)
        std::memcpy(before, logHeader + 24, 8);
    else if (readInner(file, before, 8, previous + 16) != SQLITE_OK)
        return false;
    const bool bigEndianWords = (bigEndian(logHeader) & 1) != 0;
    const auto wordAt = [bigEndianWords](const unsigned char *bytes) {
        return bigEndianWords ? bigEndian(bytes) : word(bytes);
    };
    std::uint32_t first = bigEndian(before);
    std::uint32_t second = bigEndian(before + 4);
    const auto sum = [&](const unsigned char *bytes, int size) {
        for (int i = 0; i < size; i += 8) {
            first += wordAt(bytes + i) + second;
            second += wordAt(bytes + i + 4) + first;
        }
    };
    sum(header, 8);
    sum(page, file->pageSize);
    return first == bigEndian(header + 16) && second == bigEndian(header + 20);
}

bool isFramePage(PageFile *file, int amount, sqlite3_int64 offset)
{
    return offset >= kLogHeaderBytes + kFrameHeaderBytes && learnLogPageSize(file) &&
           amount == file->pageSize && frameStart(file, offset) == offset - kFrameHeaderBytes;
}

// Frames this connection wrote since its last commit are its own until it commits them.
void noteLogWrite(PageFile *file, const void *data, int amount, sqlite3_int64 offset)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    if (offset == 0) { // a new log
        file->ownFramesFrom = -1;
        file->committedFrame = -1;
        if (amount >= kLogHeaderBytes)
            file->pageSize = int(bigEndian(bytes + 8));
        return;
    }
    if (!learnLogPageSize(file))
        return;
    const sqlite3_int64 start = frameStart(file, offset);
    if (offset == start && amount >= 8 && bigEndian(bytes + 4) != 0) { // a commit's frame
        file->ownFramesFrom = -1;
        file->committedFrame = start;
    } else if (start != file->committedFrame &&
               (file->ownFramesFrom < 0 || start < file->ownFramesFrom)) {
        file->ownFramesFrom = start;
    }
}

int pageRead(sqlite3_file *file, void *data, int amount, sqlite3_int64 offset)
{
    PageFile *own = pageFile(file);
    const int rc = readInner(own, data, amount, offset);
    if (rc != SQLITE_OK)
        return rc;
    const auto *page = static_cast<const unsigned char *>(data);
    bool damaged = false;
    if (own->mainDatabase) {
        learnHeader(own, data, amount, offset);
        damaged = isPage(own, amount, offset) && !matches(page, amount);
    } else if (own->log && isFramePage(own, amount, offset)) {
        const sqlite3_int64 start = offset - kFrameHeaderBytes;
        damaged = (own->ownFramesFrom < 0 || start < own->ownFramesFrom) &&
                  !frameMatches(own, page, start);
    }
    if (!damaged)
        return SQLITE_OK;
    ++own->shared->refused;
    return SQLITE_IOERR_DATA;
}

int pageWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    PageFile *own = pageFile(file);
    sqlite3_file *inner = own->inner;
    if (own->mainDatabase) {
        learnHeader(own, data, amount, offset);
        if (isPage(own, amount, offset)) {
            // The caller's page stays as it is: it may be the one SQLite has already summed
            // into its log.
            const std::unique_ptr<unsigned char, decltype(&sqlite3_free)> copy(
                static_cast<unsigned char *>(sqlite3_malloc(amount)), &sqlite3_free);
            if (!copy)
                return SQLITE_IOERR_NOMEM;
            std::memcpy(copy.get(), data, size_t(amount));
            checksumOf(copy.get(), amount, copy.get() + amount - kPageChecksumBytes);
            return inner->pMethods->xWrite(inner, copy.get(), amount, offset);
        }
    }
    if (own->log)
        noteLogWrite(own, data, amount, offset);
    return inner->pMethods->xWrite(inner, data, amount, offset);
}

// Mapped pages would be read without a word to us: a file with checksums is read through
// xRead only.
int pageFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **out)
{
    sqlite3_file *inner = innerOf(file);
    if (pageFile(file)->sealed || inner->pMethods->iVersion < 3) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return inner->pMethods->xFetch(inner, offset, amount, out);
}

int pageUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *page)
{
    sqlite3_file *inner = innerOf(file);
    if (inner->pMethods->iVersion < 3)
        return SQLITE_OK;
    return inner->pMethods->xUnfetch(inner, offset, page);
}

int pageShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **out)
{
    sqlite3_file *inner = innerOf(file);
    if (inner->pMethods->iVersion < 2)
        return SQLITE_IOERR_SHMMAP;
    return inner->pMethods->xShmMap(inner, region, size, extend, out);
}

const sqlite3_io_methods kMethods = {
    3,
    [](sqlite3_file *file) {
        sqlite3_file *inner = innerOf(file);
        return inner->pMethods->xClose(inner);
    },
    pageRead,
    pageWrite,
    [](sqlite3_file *file, sqlite3_int64 size) {
        sqlite3_file *inner = innerOf(file);
        return inner->pMethods->xTruncate(inner, size);
    },
    [](sqlite3_file *file, int flags) {
        sqlite3_file *inner = innerOf(file);
        return inner->pMethods->xSync(inner, flags);
    },
    [](sqlite3_file *file, sqlite3_int64 *size) {
        sqlite3_file *inner = innerOf(file);
        return inner->pMethods->xFileSize(inner, size);
    },
    [](sqlite3_file *file, int lock) {
        sqlite3_file *inner = innerOf(file);
        return inner->pMethods->xLock(inner, lock);
    },
    [](sqlite3_file *file, int lock) {
        sqlite3_file *inner = innerOf(file);
        return inner->pMethods->xUnlock(inner, lock);
    },
    [](sqlite3_file *file, int *reserved) {
        sqlite3_file *inner = innerOf(file);
        return inner->pMethods->xCheckReservedLock(inner, reserved);
    },
    [](sqlite3_file *file, int op, void *argument) {
        sqlite3_file *inner = innerOf(file);
        return inner->pMethods->xFileControl(inner, op, argument);
    },
    [](sqlite3_file *file) {
        sqlite3_file *inner = innerOf(file);
        return inner->pMethods->xSectorSize(inner);
    },
    [](sqlite3_file *file) {
        sqlite3_file *inner = innerOf(file);
        return inner->pMethods->xDeviceCharacteristics(inner);
    },
    pageShmMap,
    [](sqlite3_file *file, int offset, int count, int flags) {
        sqlite3_file *inner = innerOf(file);
        return inner->pMethods->xShmLock(inner, offset, count, flags);
    },
    [](sqlite3_file *file) {
        sqlite3_file *inner = innerOf(file);
        inner->pMethods->xShmBarrier(inner);
    },
    [](sqlite3_file *file, int deleteFlag) {
        sqlite3_file *inner = innerOf(file);
        return inner->pMethods->xShmUnmap(inner, deleteFlag);
    },
    pageFetch,
    pageUnfetch,
};

int pageOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    PageFile *own = pageFile(file);
    own->inner = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + kInnerOffset);
    own->shared = static_cast<Shared *>(vfs->pAppData);
    own->mainDatabase = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    own->log = (flags & SQLITE_OPEN_WAL) != 0;
    own->sealed = false;
    own->pageSize = 0;
    own->ownFramesFrom = -1;
    own->committedFrame = -1;
    sqlite3_vfs *inner = innerVfs(vfs);
    const int rc = inner->xOpen(inner, name, own->inner, flags, outFlags);
    own->base.pMethods = own->inner->pMethods ? &kMethods : nullptr;
    return rc;
}

// Everything but opening a file is the system's file access itself.
sqlite3_vfs checksumVfs(sqlite3_vfs *inner, Shared *shared)
{
    sqlite3_vfs vfs{};
    vfs.iVersion = inner->iVersion < 3 ? inner->iVersion : 3;
    vfs.szOsFile = kInnerOffset + inner->szOsFile;
    vfs.mxPathname = inner->mxPathname;
    vfs.zName = kName;
    vfs.pAppData = shared;
    vfs.xOpen = pageOpen;
    vfs.xDelete = [](sqlite3_vfs *v, const char *name, int sync) {
        return innerVfs(v)->xDelete(innerVfs(v), name, sync);
    };
    vfs.xAccess = [](sqlite3_vfs *v, const char *name, int flags, int *out) {
        return innerVfs(v)->xAccess(innerVfs(v), name, flags, out);
    };
    vfs.xFullPathname = [](sqlite3_vfs *v, const char *name, int size, char *out) {
        return innerVfs(v)->xFullPathname(innerVfs(v), name, size, out);
    };
    vfs.xDlOpen = [](sqlite3_vfs *v, const char *name) {
        return innerVfs(v)->xDlOpen(innerVfs(v), name);
    };
    vfs.xDlError = [](sqlite3_vfs *v, int size, char *out) {
        innerVfs(v)->xDlError(innerVfs(v), size, out);
    };
    vfs.xDlSym = [](sqlite3_vfs *v, void *library, const char *symbol) {
        return innerVfs(v)->xDlSym(innerVfs(v), library, symbol);
    };
    vfs.xDlClose = [](sqlite3_vfs *v, void *library) {
        innerVfs(v)->xDlClose(innerVfs(v), library);
    };
    vfs.xRandomness = [](sqlite3_vfs *v, int size, char *out) {
        return innerVfs(v)->xRandomness(innerVfs(v), size, out);
    };
    vfs.xSleep = [](sqlite3_vfs *v, int microseconds) {
        return innerVfs(v)->xSleep(innerVfs(v), microseconds);
    };
    vfs.xCurrentTime = [](sqlite3_vfs *v, double *out) {
        return innerVfs(v)->xCurrentTime(innerVfs(v), out);
    };
    vfs.xGetLastError = [](sqlite3_vfs *v, int size, char *out) {
        return innerVfs(v)->xGetLastError(innerVfs(v), size, out);
    };
    vfs.xCurrentTimeInt64 = [](sqlite3_vfs *v, sqlite3_int64 *out) {
        return innerVfs(v)->xCurrentTimeInt64(innerVfs(v), out);
    };
    vfs.xSetSystemCall = [](sqlite3_vfs *v, const char *name, sqlite3_syscall_ptr call) {
        return innerVfs(v)->xSetSystemCall(innerVfs(v), name, call);
    };
    vfs.xGetSystemCall = [](sqlite3_vfs *v, const char *name) {
        return innerVfs(v)->xGetSystemCall(innerVfs(v), name);
    };
    vfs.xNextSystemCall = [](sqlite3_vfs *v, const char *name) {
        return innerVfs(v)->xNextSystemCall(innerVfs(v), name);
    };
    return vfs;
}

class Registration
{
public:
    Registration()
    {
        if (sqlite3_vfs_find(kName))
            return;
        sqlite3_vfs *inner = sqlite3_vfs_find(nullptr);
        if (!inner)
            return;
        m_shared.inner = inner;
        m_vfs = checksumVfs(inner, &m_shared);
        m_registered = sqlite3_vfs_register(&m_vfs, 1) == SQLITE_OK;
    }
    // Unloaded code must not stay in SQLite's list. Our connections are closed by then.
    ~Registration()
    {
        if (m_registered)
            sqlite3_vfs_unregister(&m_vfs);
    }
    Registration(const Registration &) = delete;
    Registration &operator=(const Registration &) = delete;

private:
    Shared m_shared{nullptr, {0}};
    sqlite3_vfs m_vfs{};
    bool m_registered = false;
};

} // namespace

void usePageChecksums()
{
    static Registration registration;
}

unsigned long refusedPages()
{
    const sqlite3_vfs *vfs = sqlite3_vfs_find(kName);
    return vfs ? static_cast<const Shared *>(vfs->pAppData)->refused.load() : 0;
}

bool meansDamaged(int extendedCode)
{
    return extendedCode == SQLITE_IOERR_DATA || (extendedCode & 0xff) == SQLITE_CORRUPT;
}

} // namespace db::sqlite
