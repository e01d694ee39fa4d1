/*
 * Registers an SQLite table-valued function that gives back its single argument as one row in a
 * column declared DATE. xBestIndex makes SQLite pass the argument to xFilter, which keeps a copy
 * in the cursor; xColumn returns that copy and xNext ends the scan.
 */
#include "DateColumn.h"

#include "CallbackGuard.h"

#include <new>
#include <sqlite3.h>

namespace hostdb {

namespace {

constexpr int kValueColumn = 0;
constexpr int kArgColumn = 1;

struct Cursor : sqlite3_vtab_cursor
{
    sqlite3_value *value = nullptr;
    bool eof = true;
};

int xConnect(sqlite3 *db, void *, int, const char *const *, sqlite3_vtab **out, char **)
{
    // The HIDDEN column is how SQLite passes a table function's argument, as the constraint ARG =
    // expr. The column order must match kValueColumn and kArgColumn.
    const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(VALUE DATE, ARG HIDDEN)");
    if (rc != SQLITE_OK)
        return rc;
    auto *table = new (std::nothrow) sqlite3_vtab{};
    if (!table)
        return SQLITE_NOMEM;
    *out = table;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab *table)
{
    delete table;
    return SQLITE_OK;
}

int xBestIndex(sqlite3_vtab *, sqlite3_index_info *info)
{
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &c = info->aConstraint[i];
        if (c.iColumn != kArgColumn || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        // SQLite may offer several plans; refusing one in which the argument is not available yet
        // makes it try another.
        if (!c.usable)
            return SQLITE_CONSTRAINT;
        // Index 1 means argv[0] in xFilter. With omit set SQLite may skip its own test of ARG =
        // expr, which a NULL argument would fail.
        info->aConstraintUsage[i].argvIndex = 1;
        info->aConstraintUsage[i].omit = 1;
        info->estimatedCost = 1;
        info->estimatedRows = 1;
        return SQLITE_OK;
    }
    return SQLITE_CONSTRAINT; // only ever called with its argument
}

int xOpen(sqlite3_vtab *, sqlite3_vtab_cursor **out)
{
    auto *cursor = new (std::nothrow) Cursor;
    if (!cursor)
        return SQLITE_NOMEM;
    *out = cursor;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor *base)
{
    auto *cursor = static_cast<Cursor *>(base);
    sqlite3_value_free(cursor->value);
    delete cursor;
    return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor *base, int, const char *, int argc, sqlite3_value **argv)
{
    auto *cursor = static_cast<Cursor *>(base);
    // A cursor can be filtered again, as for each outer row, so the earlier copy is freed. The
    // argv values are valid only during the call, hence the duplicate.
    sqlite3_value_free(cursor->value);
    cursor->value = argc > 0 ? sqlite3_value_dup(argv[0]) : nullptr;
    cursor->eof = argc == 0;
    return argc > 0 && !cursor->value ? SQLITE_NOMEM : SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor *base)
{
    static_cast<Cursor *>(base)->eof = true;
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor *base)
{
    return static_cast<Cursor *>(base)->eof;
}

int xColumn(sqlite3_vtab_cursor *base, sqlite3_context *ctx, int column)
{
    auto *cursor = static_cast<Cursor *>(base);
    if ((column == kValueColumn || column == kArgColumn) && cursor->value)
        sqlite3_result_value(ctx, cursor->value);
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor *, sqlite3_int64 *rowid)
{
    *rowid = 1;
    return SQLITE_OK;
}

// SQLite keeps the pointer to this table, so it must outlive the registration.
const sqlite3_module kModule = eponymousModule<xConnect, xBestIndex, xDisconnect, xOpen, xClose,
                                               xFilter, xNext, xEof, xColumn, xRowid>();

} // namespace

void installDateColumn(sqlite3 *db)
{
    sqlite3_create_module_v2(db, kDateColumnModule, &kModule, nullptr, nullptr);
}

bool uninstallDateColumn(sqlite3 *db)
{
    return dropModule(db, kDateColumnModule);
}

} // namespace hostdb
