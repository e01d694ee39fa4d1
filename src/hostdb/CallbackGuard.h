#pragma once

#include <new>
#include <sqlite3.h>

namespace hostdb {

// SQLite calls the functions and the module of the host database from C frames, which an
// exception must never cross: each callback runs its body through one of these, and a failure
// comes back as SQLite's error result ("out of memory" for a failed allocation).

template <void (*Body)(sqlite3_context *, int, sqlite3_value **)>
void guardedFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept
{
    try {
        Body(ctx, argc, argv);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(ctx);
    } catch (...) {
        sqlite3_result_error(ctx, "internal error in a host database function", -1);
    }
}

template <void (*Body)(sqlite3_context *)> void guardedFinal(sqlite3_context *ctx) noexcept
{
    try {
        Body(ctx);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(ctx);
    } catch (...) {
        sqlite3_result_error(ctx, "internal error in a host database function", -1);
    }
}

template <auto Body, class... Args> int guardedMethod(Args... args) noexcept
{
    try {
        return Body(args...);
    } catch (const std::bad_alloc &) {
        return SQLITE_NOMEM;
    } catch (...) {
        return SQLITE_ERROR;
    }
}

// An eponymous-only table-valued module (no CREATE VIRTUAL TABLE) with every method behind the
// guard.
template <auto Connect, auto BestIndex, auto Disconnect, auto Open, auto Close, auto Filter,
          auto Next, auto Eof, auto Column, auto Rowid>
sqlite3_module eponymousModule()
{
    sqlite3_module module{};
    module.xConnect = guardedMethod<Connect>;
    module.xBestIndex = guardedMethod<BestIndex>;
    module.xDisconnect = guardedMethod<Disconnect>;
    module.xOpen = guardedMethod<Open>;
    module.xClose = guardedMethod<Close>;
    module.xFilter = guardedMethod<Filter>;
    module.xNext = guardedMethod<Next>;
    module.xEof = guardedMethod<Eof>;
    module.xColumn = guardedMethod<Column>;
    module.xRowid = guardedMethod<Rowid>;
    return module;
}

// Drops a module; false when SQLite refused. Dropping only queues the disconnect of a table
// that a statement has used; SQLite runs it at the next prepare. Run it now, while this code is
// still loaded: the host's next call (or its close) may come after the library is gone.
inline bool dropModule(sqlite3 *db, const char *name)
{
    const int rc = sqlite3_create_module_v2(db, name, nullptr, nullptr, nullptr);
    sqlite3_stmt *flush = nullptr;
    const int flushed = sqlite3_prepare_v2(db, "SELECT 1", -1, &flush, nullptr);
    sqlite3_finalize(flush);
    return rc == SQLITE_OK && flushed == SQLITE_OK;
}

// Drops a function registration; false when SQLite refused (a statement is running).
inline bool dropFunction(sqlite3 *db, const char *name, int argCount, int flags)
{
    return sqlite3_create_function_v2(db, name, argCount, flags, nullptr, nullptr, nullptr, nullptr,
                                      nullptr) == SQLITE_OK;
}

} // namespace hostdb
