#pragma once

#include "Backend.h"
#include "sqlite/SqliteBackend.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Query;

enum class BackendKind { Sqlite, Odbc };

// Which backend a connection uses is a setting of the installation, read when the library
// starts: the running plug-in hands it in, and without one it is SQLite (the embedded host
// database). useConfiguredBackend(nullptr) goes back to that.
BackendKind configuredBackend();
void useConfiguredBackend(const BackendKind *kind);

// Whether an ODBC connection reaches the embedded host database rather than the host's Oracle:
// told by the installation setting SUMARIO_ODBC_SERVER=hostdb, or, for the plug-in's own login,
// by the key SumarioServer=hostdb in its connection string. Only then are statements translated.
bool odbcServerIsHostDatabase(const QString &connectionString = {});

// A named connection. It either adopts the host's open handle (sharing its session and
// transaction; it never commits, rolls back or closes it) or logs in by itself from its
// parameter list, running afterConnect only then.
class Database
{
public:
    enum class State { Closed, Attached, LoggedIn };

    explicit Database(QString databaseName, BackendKind kind = configuredBackend());
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &databaseName() const { return m_name; }
    BackendKind backendKind() const { return m_kind; }
    void setBackendKind(BackendKind kind); // closes first

    // NAME=value lines. Keys compare without regard to case; the first line of a key counts.
    QStringList params;
    QString paramValue(QStringView key) const;
    bool hasParam(QStringView key) const;

    std::function<void(Database &)> afterConnect;
    // The language of the statements; set it before attaching or opening. It applies on the
    // SQLite backend, and on ODBC only where the server is the embedded host database.
    Dialect dialect;

    // Closes whatever was open, then adopts the host's handle: a sqlite3* or an ODBC SQLHDBC.
    void attach(void *hostHandle);
    // Logs in from the parameter list if closed. SQLite: SERVER NAME (or DATABASE) is the file.
    // ODBC: CONNECTION STRING, else DSN from SERVER NAME, UID from USER NAME, PWD from PASSWORD.
    void open();
    // Closes every query on this connection first; an adopted handle is only let go.
    void close();

    State state() const { return m_state; }
    bool connected() const { return m_state != State::Closed; }

    // The open connection, logging in first when closed.
    Connection &connection();

    // The registered connection of that name (case-insensitive), or nullptr.
    static Database *find(QStringView name);

private:
    friend class Query;
    void addQuery(Query *q);
    void removeQuery(Query *q);

    QString m_name;
    BackendKind m_kind;
    State m_state = State::Closed;
    std::unique_ptr<Connection> m_conn;
    std::vector<Query *> m_queries;
};

} // namespace db
