#include "OdbcBackend.h"

#include "OdbcStatement.h"
#include "OdbcText.h"

#include <sqlext.h>

namespace db::odbc {

Session::Session(const QString &connectionString)
{
    Handle<SQL_HANDLE_ENV> env(SQL_NULL_HANDLE);
    check(SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, SQLPOINTER(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, env.get());
    Handle<SQL_HANDLE_DBC> dbc(env.get());
    check(SQLDriverConnectW(dbc.get(), nullptr, sqlText(connectionString), SQL_NTS, nullptr, 0,
                            nullptr, SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, dbc.get());
    m_dbc = dbc.get();
    m_env.emplace(std::move(env));
    m_ownDbc.emplace(std::move(dbc));
}

namespace {

class OdbcConnection final : public Connection
{
public:
    explicit OdbcConnection(std::shared_ptr<const Session> session) : m_session(std::move(session))
    {}

    std::unique_ptr<Statement> prepare(const QString &sql) override
    {
        return std::make_unique<OdbcStatement>(m_session, sql);
    }
    bool adopted() const override { return !m_session->owned(); }
    const char *backendName() const override { return "odbc"; }

private:
    std::shared_ptr<const Session> m_session;
};

} // namespace

std::unique_ptr<Connection> connect(const QString &connectionString)
{
    return std::make_unique<OdbcConnection>(std::make_shared<const Session>(connectionString));
}

std::unique_ptr<Connection> adopt(void *hdbc)
{
    // A handle that is not an open connection fails here, where the host handed it over,
    // rather than at the first statement. Reading an info value changes nothing on it.
    SQLWCHAR name[64];
    SQLSMALLINT length = 0;
    check(SQLGetInfoW(hdbc, SQL_DBMS_NAME, name, SQLSMALLINT(sizeof name), &length), SQL_HANDLE_DBC,
          hdbc);
    return std::make_unique<OdbcConnection>(std::make_shared<const Session>(SQLHDBC(hdbc)));
}

} // namespace db::odbc
