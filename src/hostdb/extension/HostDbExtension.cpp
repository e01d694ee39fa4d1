// The embedded host database's functions and table functions as a loadable SQLite extension, so
// that a connection the library does not open itself (the SQLite ODBC driver's, with
// LoadExt=<this file>) offers every host object too.

#include "db/sqlite/SqliteBackend.h"
#include "hostdb/OracleDialect.h"

#include <new>
#include <sqlite3.h>
#define SQLITE_CORE // the routine table's layout only: calls go straight to the shared library
#include <sqlite3ext.h>

namespace {

char *message(const char *text)
{
    return sqlite3_mprintf("%s", text);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
sqlite3_extension_init(sqlite3 *db, char **errorMessage, const sqlite3_api_routines *api) noexcept
{
    // This code calls SQLite directly, not through the routine table: that is only sound when
    // the loader runs the same SQLite library, not a copy linked into the driver.
    if (api && api->create_function_v2 != &sqlite3_create_function_v2) {
        *errorMessage = message("the host database extension needs the process's own SQLite "
                                "library; the loader uses a copy of its own");
        return SQLITE_ERROR;
    }
    try {
        hostdb::installDialect(db);
        // The driver opened the file with SQLite's small defaults, which read every page
        // through a system call.
        db::sqlite::useMappedReads(db);
        return SQLITE_OK;
    } catch (const std::bad_alloc &) {
        return SQLITE_NOMEM;
    } catch (const std::exception &e) {
        *errorMessage = message(e.what());
        return SQLITE_ERROR;
    } catch (...) {
        *errorMessage = message("cannot install the host database objects");
        return SQLITE_ERROR;
    }
}
