#pragma once

struct sqlite3;

namespace hostdb {

// Registers the emulated host routines (packages, table functions, role, session company, error
// messages) on a connection. Idempotent. Called by installDialect.
void installHostObjects(sqlite3 *db);

} // namespace hostdb
