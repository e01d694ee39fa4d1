#pragma once

struct sqlite3;

namespace hostdb {

// Registers the SQL functions that the translated statements call for Oracle's built-ins:
// ORA_ADD_MONTHS, ORA_CONCAT, ORA_DECODE, ORA_GREATEST, ORA_LAST_DAY, ORA_LEAST, ORA_LIKE,
// ORA_LOWER, ORA_ROUND, ORA_SUBSTR, ORA_TRUNC, ORA_UPPER and SYSDATE. They all treat empty text
// as NULL, as Oracle does. SQLite's own functions, LIKE and pragmas are left alone: the
// connection may be the host's.
void installOracleFunctions(sqlite3 *db);
bool uninstallOracleFunctions(sqlite3 *db);

} // namespace hostdb
