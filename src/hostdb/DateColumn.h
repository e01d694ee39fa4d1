#pragma once

struct sqlite3;

namespace hostdb {

// SQLite gives a computed column no type, so SYSDATE in a select list would come back as a
// number. ORA_DATE(expr) is a one-row table-valued function whose only column is declared DATE:
// the translation selects a date expression as (SELECT VALUE FROM ORA_DATE(expr)), and the
// column's declared type, which SQLite carries through a scalar subquery, tells the query layer.
inline constexpr char kDateColumnModule[] = "ORA_DATE";

void installDateColumn(sqlite3 *db);
// Drops the module; its eponymous table is disconnected at once.
bool uninstallDateColumn(sqlite3 *db);

} // namespace hostdb
