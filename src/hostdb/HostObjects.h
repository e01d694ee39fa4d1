#pragma once

#include <QString>

struct sqlite3;

namespace hostdb {

// Registers the emulated host routines (packages, table functions, role, session company, error
// messages) on a connection. Idempotent. Called by installDialect.
void installHostObjects(sqlite3 *db);

// Removes them again, releasing their per-connection state (see uninstallDialect).
bool uninstallHostObjects(sqlite3 *db);

// The user USER reports on this connection, as a login names it; an empty name goes back to
// the user stored in the database. Installs the host objects first when needed.
void setSessionUser(sqlite3 *db, const QString &user);

} // namespace hostdb
