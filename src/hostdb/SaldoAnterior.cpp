/*
 * Answers each scan with one prepared select over the stored balances, taking the function's
 * arguments from equality constraints on two hidden columns. xBestIndex records in idxNum which
 * arguments are present, and xFilter reads those bits, copies the values, binds the id and steps
 * to the first row. xNext, xEof and xColumn then work on the statement's current row. The table
 * object holds only the shared connection, while each cursor owns its statement and argument
 * copies until xClose.
 */
#include "SaldoAnterior.h"

#include "CallbackGuard.h"
#include "db/sqlite/PageChecksums.h"

#include <new>
#include <sqlite3.h>

namespace hostdb {

namespace {

// Visible columns, in the order of the select below, then the two hidden arguments.
constexpr char kDeclaration[] =
    "CREATE TABLE x(ID_INVENTARIO INTEGER, ID_INVENTARIO_PRODUTO INTEGER,"
    " CODIGO_PRODUTO INTEGER, CODIGO_MATERIAL INTEGER,"
    " SEQUENCIAL_PRODUTO INTEGER, DESCRICAO_PRODUTO VARCHAR2(120),"
    " PESO_ESTOQUE NUMERIC, QUANTIDADE_ESTOQUE NUMERIC,"
    " P_ID_INVENTARIO HIDDEN, P_TIPO HIDDEN)";
// Columns 0 to 7 are read straight from the select, so the declaration, the select list and these
// indexes must change together.
constexpr int kVisibleColumns = 8;
constexpr int kIdColumn = 8;
constexpr int kTipoColumn = 9;

// The product's description as it is now, as the labels read carry it: the balance keeps the one
// of its day, and a product renamed since would print as two. A product that is gone keeps it.
constexpr char kSelect[] = "SELECT S.ID_INVENTARIO, S.ID_INVENTARIO_PRODUTO, S.CODIGO_PRODUTO,"
                           " S.CODIGO_MATERIAL, S.SEQUENCIAL_PRODUTO,"
                           " COALESCE(P.DESCRICAO, S.DESCRICAO_PRODUTO),"
                           " S.PESO_ESTOQUE, S.QUANTIDADE_ESTOQUE"
                           " FROM QUELA_PCP__SALDO_ANTERIOR S"
                           " LEFT JOIN QUELA_VEN__PRODUTO P"
                           " ON P.SEQUENCIAL_PRODUTO = S.SEQUENCIAL_PRODUTO"
                           " WHERE S.ID_INVENTARIO = ?1"
                           " ORDER BY S.ID_INVENTARIO_PRODUTO";

constexpr char kMissingArgument[] = "ORA-06553: PLS-306: wrong number or types of arguments in "
                                    "call to 'PPL_SALDO_ANTERIOR'";

// idxNum bits: which hidden arguments xFilter receives, in this order.
constexpr int kHasId = 1;
constexpr int kHasTipo = 2;

struct Table : sqlite3_vtab
{
    // Borrowed from xConnect; disconnecting does not close it.
    sqlite3 *db = nullptr;
};

struct Cursor : sqlite3_vtab_cursor
{
    // Prepared by the first xFilter and reused when a join restarts the scan; xClose finalizes it.
    sqlite3_stmt *rows = nullptr;
    // Owned copies, because SQLite keeps the argv values valid only during the xFilter call.
    sqlite3_value *args[2] = {nullptr, nullptr};
    bool eof = true;
    sqlite3_int64 rowid = 0;

    void clearArgs()
    {
        // Nulling each pointer lets xFilter and xClose both call this without a double free.
        for (sqlite3_value *&arg : args) {
            sqlite3_value_free(arg);
            arg = nullptr;
        }
    }
};

int setError(sqlite3_vtab *table, const char *message)
{
    // SQLite frees zErrMsg itself, so it must come from sqlite3_mprintf, and an earlier message is
    // released first. The "%s" keeps percent signs in the message literal.
    sqlite3_free(table->zErrMsg);
    table->zErrMsg = sqlite3_mprintf("%s", message);
    return SQLITE_ERROR;
}

// The failure of the statement that reads the table; a damaged file stays a damaged file to
// the statement that reads this one.
int statementError(Table *table)
{
    // Read before anything else can change the connection's last error.
    const int code = sqlite3_extended_errcode(table->db);
    const int rc = setError(table, sqlite3_errmsg(table->db));
    return db::sqlite::meansDamaged(code) ? code : rc;
}

int xConnect(sqlite3 *db, void *, int, const char *const *, sqlite3_vtab **out, char **)
{
    const int rc = sqlite3_declare_vtab(db, kDeclaration);
    if (rc != SQLITE_OK)
        return rc;
    auto *table = new (std::nothrow) Table;
    if (!table)
        return SQLITE_NOMEM;
    table->db = db;
    *out = table;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab *table)
{
    // The cast matters: sqlite3_vtab has no virtual destructor, so the object must be deleted as
    // the type that was allocated.
    delete static_cast<Table *>(table);
    return SQLITE_OK;
}

int xBestIndex(sqlite3_vtab *, sqlite3_index_info *info)
{
    int idConstraint = -1;
    int tipoConstraint = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &c = info->aConstraint[i];
        if (c.op != SQLITE_INDEX_CONSTRAINT_EQ ||
            (c.iColumn != kIdColumn && c.iColumn != kTipoColumn)) {
            continue;
        }
        // An argument that is not known yet in this join order: let the planner try another.
        if (!c.usable)
            return SQLITE_CONSTRAINT;
        (c.iColumn == kIdColumn ? idConstraint : tipoConstraint) = i;
    }
    // argvIndex counts from 1 and the id is numbered first. With both arguments idxNum is 3 and
    // xFilter gets the id in argv[0] and the tipo in argv[1].
    int argc = 0;
    info->idxNum = 0;
    if (idConstraint >= 0) {
        info->aConstraintUsage[idConstraint].argvIndex = ++argc;
        // SQLite need not test the constraint again, as xColumn hands back the same argument.
        info->aConstraintUsage[idConstraint].omit = 1;
        info->idxNum |= kHasId;
    }
    if (tipoConstraint >= 0) {
        info->aConstraintUsage[tipoConstraint].argvIndex = ++argc;
        info->aConstraintUsage[tipoConstraint].omit = 1;
        info->idxNum |= kHasTipo;
    }
    // A call without the id still gets a plan, only a very costly one, so that xFilter can report
    // the Oracle message.
    info->estimatedCost = idConstraint >= 0 ? 20.0 : 1e12;
    info->estimatedRows = idConstraint >= 0 ? 100 : 1000000;
    return SQLITE_OK;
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
    sqlite3_finalize(cursor->rows);
    cursor->clearArgs();
    delete cursor;
    return SQLITE_OK;
}

int step(Cursor *cursor)
{
    const int rc = sqlite3_step(cursor->rows);
    // A failure also counts as the end, so no column is read from a statement without a row.
    cursor->eof = rc != SQLITE_ROW;
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return SQLITE_OK;
    return statementError(static_cast<Table *>(cursor->pVtab));
}

int xFilter(sqlite3_vtab_cursor *base, int idxNum, const char *, int argc, sqlite3_value **argv)
{
    auto *cursor = static_cast<Cursor *>(base);
    auto *table = static_cast<Table *>(cursor->pVtab);
    cursor->eof = true;
    cursor->rowid = 0;
    cursor->clearArgs();
    // Also covers a call with the tipo alone, where argv[0] would not be the id.
    if (!(idxNum & kHasId))
        return setError(table, kMissingArgument);
    for (int i = 0; i < argc && i < 2; ++i) {
        cursor->args[i] = sqlite3_value_dup(argv[i]);
        if (!cursor->args[i])
            return SQLITE_NOMEM;
    }
    if (!cursor->rows) {
        if (sqlite3_prepare_v2(table->db, kSelect, -1, &cursor->rows, nullptr) != SQLITE_OK)
            return statementError(table);
    }
    // A statement that has been stepped refuses new bindings until it is reset.
    sqlite3_reset(cursor->rows);
    sqlite3_bind_value(cursor->rows, 1, cursor->args[0]);
    return step(cursor);
}

int xNext(sqlite3_vtab_cursor *base)
{
    auto *cursor = static_cast<Cursor *>(base);
    ++cursor->rowid;
    return step(cursor);
}

int xEof(sqlite3_vtab_cursor *base)
{
    return static_cast<Cursor *>(base)->eof;
}

int xColumn(sqlite3_vtab_cursor *base, sqlite3_context *ctx, int column)
{
    auto *cursor = static_cast<Cursor *>(base);
    if (column < kVisibleColumns) {
        sqlite3_result_value(ctx, sqlite3_column_value(cursor->rows, column));
    } else {
        // Hidden argument columns: the id always came in args[0]; the tipo, when given, after it.
        sqlite3_value *arg = column == kIdColumn ? cursor->args[0] : cursor->args[1];
        // Without a tipo no result is set, which SQLite reads as NULL.
        if (arg)
            sqlite3_result_value(ctx, arg);
    }
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor *base, sqlite3_int64 *rowid)
{
    *rowid = static_cast<Cursor *>(base)->rowid;
    return SQLITE_OK;
}

const sqlite3_module kModule = eponymousModule<xConnect, xBestIndex, xDisconnect, xOpen, xClose,
                                               xFilter, xNext, xEof, xColumn, xRowid>();

} // namespace

void installSaldoAnterior(sqlite3 *db)
{
    // SQLite keeps the pointer to kModule, not a copy, hence its static storage.
    sqlite3_create_module_v2(db, kSaldoAnteriorModule, &kModule, nullptr, nullptr);
}

bool uninstallSaldoAnterior(sqlite3 *db)
{
    return dropModule(db, kSaldoAnteriorModule);
}

} // namespace hostdb
