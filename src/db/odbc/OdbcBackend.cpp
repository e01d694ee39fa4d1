#include "OdbcBackend.h"

#include "OdbcStatement.h"
#include "OdbcText.h"

#include "../sqlite/PageChecksums.h"
#include "OdbcApi.h"
#include <QScopeGuard>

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

// The statements one text was translated into, run as one: the leading ones in order for their
// effect, the last one for its rows. Parameters count across all of them in text order.
class StatementChain final : public Statement
{
public:
    explicit StatementChain(std::vector<std::unique_ptr<Statement>> parts)
        : m_parts(std::move(parts))
    {
        for (const auto &part : m_parts) {
            for (int i = 0; i < part->parameterCount(); ++i)
                m_marks.push_back({part.get(), i});
        }
    }

    int parameterCount() const override { return int(m_marks.size()); }
    void bind(int index, const QVariant &value) override
    {
        const Mark &mark = m_marks.at(size_t(index));
        mark.part->bind(mark.index, value);
    }
    void execute() override
    {
        for (size_t i = 0; i + 1 < m_parts.size(); ++i) {
            m_parts[i]->execute();
            while (m_parts[i]->next()) {
            }
        }
        last().execute();
    }
    bool next() override { return last().next(); }
    void reset() override
    {
        for (const auto &part : m_parts)
            part->reset();
    }

    int columnCount() const override { return last().columnCount(); }
    QString columnName(int column) const override { return last().columnName(column); }
    FieldType columnType(int column) const override { return last().columnType(column); }
    QVariant value(int column) override { return last().value(column); }

private:
    struct Mark
    {
        Statement *part;
        int index;
    };

    Statement &last() const { return *m_parts.back(); }

    std::vector<std::unique_ptr<Statement>> m_parts;
    std::vector<Mark> m_marks;
};

// A statement that writes although SQLite sees it read first: in a read that turns into a write
// SQLite cannot wait for another writer to finish, so outside a transaction the write lock is
// taken first. What the statement wrote before a failure stays, as autocommit would leave it.
class WriteLockFirst final : public Statement
{
public:
    WriteLockFirst(std::shared_ptr<const Session> session, std::unique_ptr<Statement> inner)
        : m_session(std::move(session)), m_inner(std::move(inner))
    {}

    int parameterCount() const override { return m_inner->parameterCount(); }
    void bind(int index, const QVariant &value) override { m_inner->bind(index, value); }
    void execute() override
    {
        SQLULEN autocommit = SQL_AUTOCOMMIT_OFF;
        check(SQLGetConnectAttr(m_session->dbc(), SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr),
              SQL_HANDLE_DBC, m_session->dbc());
        if (autocommit != SQL_AUTOCOMMIT_ON) {
            m_inner->execute();
            return;
        }
        run("BEGIN IMMEDIATE");
        try {
            m_inner->execute();
        } catch (...) {
            try {
                run("COMMIT");
            } catch (...) {
                try {
                    run("ROLLBACK");
                } catch (...) {
                    // The statement's own error is the one to report.
                }
            }
            throw;
        }
        run("COMMIT");
    }
    bool next() override { return m_inner->next(); }
    void reset() override { m_inner->reset(); }
    int columnCount() const override { return m_inner->columnCount(); }
    QString columnName(int column) const override { return m_inner->columnName(column); }
    FieldType columnType(int column) const override { return m_inner->columnType(column); }
    QVariant value(int column) override { return m_inner->value(column); }

private:
    void run(const char *sql)
    {
        OdbcStatement statement(m_session, QString::fromLatin1(sql), false);
        statement.execute();
    }

    std::shared_ptr<const Session> m_session;
    std::unique_ptr<Statement> m_inner;
};

class OdbcConnection final : public Connection
{
public:
    OdbcConnection(std::shared_ptr<const Session> session, Translator translate, Writes writes)
        : m_session(std::move(session)), m_translate(std::move(translate)),
          m_writes(std::move(writes))
    {}

    // Only the embedded host database gets a translator, and only it needs empty text bound as
    // NULL: Oracle makes it NULL by itself.
    std::unique_ptr<Statement> prepare(const QString &sql) override
    {
        std::unique_ptr<Statement> statement = prepareTranslated(sql);
        if (m_writes && m_writes(sql))
            return std::make_unique<WriteLockFirst>(m_session, std::move(statement));
        return statement;
    }
    bool adopted() const override { return !m_session->owned(); }
    const char *backendName() const override { return "odbc"; }

private:
    std::unique_ptr<Statement> prepareTranslated(const QString &sql)
    {
        if (!m_translate)
            return std::make_unique<OdbcStatement>(m_session, sql, false);
        std::vector<std::string> texts = m_translate(sql);
        const auto wipe = qScopeGuard([&texts] { wipeTexts(texts); });
        std::vector<std::unique_ptr<Statement>> parts;
        for (const std::string &text : texts) {
            QString serverText = QString::fromStdString(text);
            const auto wipeCopy = qScopeGuard([&serverText] { serverText.fill(u' '); });
            parts.push_back(std::make_unique<OdbcStatement>(m_session, serverText, true));
        }
        if (parts.size() == 1)
            return std::move(parts.front());
        return std::make_unique<StatementChain>(std::move(parts));
    }

    std::shared_ptr<const Session> m_session;
    Translator m_translate;
    Writes m_writes;
};

} // namespace

std::unique_ptr<Connection> connect(const QString &connectionString, Translator translate,
                                    Writes writes)
{
    // The SQLite driver opens its file in this process, through SQLite's default file access.
    sqlite::usePageChecksums();
    return std::make_unique<OdbcConnection>(std::make_shared<const Session>(connectionString),
                                            std::move(translate), std::move(writes));
}

std::unique_ptr<Connection> adopt(void *hdbc, Translator translate, Writes writes)
{
    // A handle that is not an open connection fails here, where the host handed it over,
    // rather than at the first statement. Reading an info value changes nothing on it.
    SQLWCHAR name[64];
    SQLSMALLINT length = 0;
    check(SQLGetInfoW(hdbc, SQL_DBMS_NAME, name, SQLSMALLINT(sizeof name), &length), SQL_HANDLE_DBC,
          hdbc);
    return std::make_unique<OdbcConnection>(std::make_shared<const Session>(SQLHDBC(hdbc)),
                                            std::move(translate), std::move(writes));
}

} // namespace db::odbc
