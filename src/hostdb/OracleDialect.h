#pragma once

#include "db/Database.h"

#include <QString>
#include <string>
#include <vector>

struct sqlite3;

namespace hostdb {

// Turns one statement written for the host's Oracle database into the SQLite statements that do
// the same on the embedded host database (usually one; an anonymous block may give several).
// Positional '?' marks pass through in order. Translations are cached per distinct text.
// A NUL character outside a quoted text is refused with a db::DatabaseError.
// A SET ROLE statement, which carries the role's password, is never cached.
std::vector<std::string> translate(const QString &oracleSql);

// Whether translate keeps a translation of this text.
bool translationCached(const QString &oracleSql);

// Makes a connection speak the host's dialect: functions, modules and per-connection state.
// Idempotent, and changes nothing else on the connection.
void installDialect(sqlite3 *db);

// Takes it all off again before an adopted connection is let go: the host may close its handle
// after this library is unloaded, when no callback of ours may remain on it. False when SQLite
// kept some of it because a statement on the connection is running.
bool uninstallDialect(sqlite3 *db);

// Whether a text is an anonymous block: it calls the host's routines, which write.
bool callsRoutines(const QString &oracleSql);

// The four above, for the connections to the embedded host database.
db::Dialect oracleDialect();

// A connection that speaks the host's dialect on the embedded host database.
class HostConnection : public db::Database
{
public:
    explicit HostConnection(QString databaseName, db::BackendKind kind = db::configuredBackend())
        : Database(std::move(databaseName), kind)
    {
        dialect = oracleDialect();
    }
};

} // namespace hostdb
