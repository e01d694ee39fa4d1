#pragma once

#include <QString>
#include <utility>
#include <vector>

struct sqlite3;

namespace hostdb {

// The database user a connection reports until a login names another one.
inline constexpr char kDefaultSessionUser[] = "QUELA";

// The one role the host's statements enable.
inline constexpr char kHostRole[] = "QUELA_USER";

// Creates every host table and index on an empty database and keeps the role password as a
// salted hash. All or nothing, inside the caller's transaction if there is one. Raises
// db::DatabaseError.
void createSchema(sqlite3 *db, const QString &rolePassword);

// The columns of a host table (as the embedded database names it, QUELA_PCP__INVENTARIO) with
// their declared types, in order; empty for a name that is no host table.
std::vector<std::pair<QString, QString>> hostTableColumns(const QString &table);

// Whether the password is the one the database was created with. False when the database keeps
// no password at all.
bool checkRolePassword(sqlite3 *db, const QString &password);

// The session user stored when the database was created; kDefaultSessionUser when none is.
QString storedSessionUser(sqlite3 *db);

} // namespace hostdb
