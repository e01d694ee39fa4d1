/*
 * Holds an ODBC environment and connection for the tests and runs single statements on them
 * through the C API. A statement handle lives for one call, while the environment and connection
 * handles live as long as the object. Failures come back as false or "<error>", without the
 * driver's diagnostics.
 */
#include "OdbcTestSupport.h"

#include <sqlext.h>

namespace odbctest {

HostConnection::HostConnection(const QString &connectionString, bool connect, SQLULEN odbcVersion)
{
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
    // The version must be set before a connection handle is allocated, or the driver manager
    // refuses the allocation. The integer travels in the pointer argument itself.
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, SQLPOINTER(odbcVersion), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
    if (connect) {
        // Named so that the bytes outlive the connect call that points into them.
        const QByteArray text = connectionString.toUtf8();
        m_connected =
            SQL_SUCCEEDED(SQLDriverConnect(m_dbc, nullptr, (SQLCHAR *)text.constData(), SQL_NTS,
                                           nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    }
}

HostConnection::~HostConnection()
{
    // A connection handle cannot be freed while connected, nor the environment before its
    // connection, hence this order.
    if (m_connected)
        SQLDisconnect(m_dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

bool HostConnection::exec(const char *sql)
{
    SQLHSTMT stmt = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt)))
        return false;
    const SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR *)sql, SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    // ODBC 3 reports SQL_NO_DATA for an update or delete that touches no row, which is not an
    // error here.
    return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
}

QString HostConnection::scalar(const char *sql)
{
    QString result = QStringLiteral("<error>");
    SQLHSTMT stmt = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt)))
        return result;
    char buffer[256] = {};
    SQLLEN indicator = 0;
    if (SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR *)sql, SQL_NTS)) &&
        SQL_SUCCEEDED(SQLFetch(stmt)) &&
        SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_CHAR, buffer, sizeof buffer, &indicator))) {
        // A database NULL becomes a null string, distinct from "<error>". Text beyond 255 bytes
        // arrives cut, since a truncation warning still counts as success.
        result = indicator == SQL_NULL_DATA ? QString() : QString::fromUtf8(buffer);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return result;
}

bool HostConnection::autocommit()
{
    SQLULEN value = 0;
    SQLGetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, &value, 0, nullptr);
    return value == SQL_AUTOCOMMIT_ON;
}

void HostConnection::setAutocommit(bool on)
{
    SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                      SQLPOINTER(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
}

void HostConnection::rollback()
{
    SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
}

} // namespace odbctest
