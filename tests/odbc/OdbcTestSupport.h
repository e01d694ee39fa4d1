#pragma once

#include <QString>
#include <sql.h>

namespace odbctest {

// The host's side of a hand-over: a connection opened with the plain ODBC API, as the ERP
// would open it, and the few calls the tests make on it behind our back.
class HostConnection
{
public:
    explicit HostConnection(const QString &connectionString, bool connect = true,
                            SQLULEN odbcVersion = 3); // SQL_OV_ODBC3
    ~HostConnection();
    HostConnection(const HostConnection &) = delete;
    HostConnection &operator=(const HostConnection &) = delete;

    SQLHDBC dbc() const { return m_dbc; }

    bool exec(const char *sql);
    // The first column of the first row as text; "<error>" when the statement fails.
    QString scalar(const char *sql);
    bool autocommit();
    void setAutocommit(bool on);
    void rollback();

private:
    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
    bool m_connected = false;
};

} // namespace odbctest
