#pragma once

#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The host's own database session: the connection whose handle it passes to the library, and
// the hand-over rows it writes there first.
class HostSession
{
public:
    HostSession() = default;
    ~HostSession();
    HostSession(const HostSession &) = delete;
    HostSession &operator=(const HostSession &) = delete;

    // The embedded host database file, which must exist. Raises std::runtime_error.
    void openFile(const std::string &path);
    // A database reached through ODBC: the host's Oracle, or the embedded host database when the
    // connection string says SumarioServer=hostdb or the installation SUMARIO_ODBC_SERVER=hostdb.
    // Raises std::runtime_error.
    void openOdbc(const std::string &connectionString);
    bool odbcServerIsHostDatabase() const { return m_odbcHostDatabase; }

    // One row per parameter, named "*BDE*" + name, at positions 1, 2, ... in this order, in this
    // session's own hand-over table. A LANGUAGE handed over is the embedded host database
    // session's language too.
    void writeHandOver(const std::vector<std::pair<std::string, std::string>> &parameters);

    // The hand-over rows still in the table, read on the host's own connection: a failure says
    // the connection is no longer usable. Raises std::runtime_error.
    long handOverRowsLeft();

    // The handle the library adopts: a sqlite3* or an SQLHDBC.
    void *handle() const;

    // Closes the connection; false when the library left statements open on it.
    bool close();
    // Closes the connection and opens the same database file again (a new handle).
    void reopen();

    // A query of the host's own, stepped to its first row and left there, as a host's open
    // cursor is; finishCursor reads it to its end (raising std::runtime_error when it cannot)
    // and ends it. The embedded host database only.
    void holdCursor();
    void finishCursor();
    // Whether the connection still answers a query of the host's own.
    bool answers();

private:
    // Runs a statement that returns no rows; raises std::runtime_error starting with what.
    void execute(const std::string &sql, const char *what);
    // NLS_LANGUAGE of the embedded host database's session: "1", "2" or "3" as handed over.
    void setSessionLanguage(const std::string &language);

    std::string m_path;
    sqlite3 *m_sqlite = nullptr;
    sqlite3_stmt *m_cursor = nullptr;
    void *m_odbcEnv = nullptr;
    void *m_odbcDbc = nullptr;
    bool m_odbcHostDatabase = false;
};
