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

} // namespace hostdb
