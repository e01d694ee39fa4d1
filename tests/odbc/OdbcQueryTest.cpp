/*
 * Runs the database and query layer over a real ODBC connection, covering both ways of getting
 * one: logging in from params and borrowing a host's handle. The fixture points a Database at a
 * connection string and counts its afterConnect runs. Queries find that Database by name, so a
 * test opens or attaches it first, or lets the query's own open log in. The last test switches a
 * connection-string key and an environment variable to see when the dialect's translator is
 * applied.
 */
#include "OdbcTestSupport.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"

#include <gtest/gtest.h>

namespace {

// What only the ODBC backend does for the query layer: log in from a connection string and
// adopt the host's connection. The query cases both backends share are in tests/db.
class OdbcQuery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One list entry carries the complete string, so the parameter name ends at the first '='
        // and the later ones belong to the value.
        database.params = QStringList{QStringLiteral("CONNECTION STRING=") + connectionString};
        // A login must leave the count at 1 and an attach at 0, which tells the two routes apart.
        database.afterConnect = [this](db::Database &) { ++logins; };
    }

    // The name is in small letters while the database is registered as Odbc_Db, so this also
    // depends on a lookup that ignores case.
    void exec(const QString &sql)
    {
        db::Query q(QStringLiteral("odbc_db"));
        q.sql().add(sql);
        q.execSql();
    }

    const QString connectionString = testsupport::newOdbcConnectionString();
    db::Database database{QStringLiteral("Odbc_Db"), db::BackendKind::Odbc};
    int logins = 0;
};

TEST_F(OdbcQuery, LogsInFromTheConnectionStringParameter)
{
    database.open();
    EXPECT_EQ(database.state(), db::Database::State::LoggedIn);
    EXPECT_FALSE(database.connection().adopted());
    EXPECT_EQ(logins, 1);
    exec(QStringLiteral("CREATE TABLE t (id INTEGER, name VARCHAR(20))"));
    exec(QStringLiteral("INSERT INTO t VALUES (1, 'Picanha')"));
    db::Query q(QStringLiteral("ODBC_DB"));
    q.sql().add(QStringLiteral("SELECT id, name FROM t"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("Picanha"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).dataType(), db::FieldType::Integer);
}

TEST_F(OdbcQuery, AnUnknownDriverFailsTheLogin)
{
    // No such driver is installed, so the failure comes from the driver manager before a server is
    // involved.
    db::Database bad(QStringLiteral("Odbc_Bad"), db::BackendKind::Odbc);
    bad.params = QStringList{QStringLiteral("CONNECTION STRING=DRIVER={NoSuchDriver};")};
    EXPECT_THROW(bad.open(), db::DatabaseError);
    EXPECT_EQ(bad.state(), db::Database::State::Closed);
}

TEST_F(OdbcQuery, AttachingSharesTheHostConnectionAndCloseLeavesItOpen)
{
    odbctest::HostConnection host(connectionString);
    ASSERT_TRUE(host.exec("CREATE TABLE t (id INTEGER)"));
    database.attach(host.dbc());
    EXPECT_EQ(database.state(), db::Database::State::Attached);
    EXPECT_TRUE(database.connection().adopted());
    db::Query q(QStringLiteral("odbc_db"));
    q.sql().add(QStringLiteral("SELECT count(*) AS n FROM t"));
    q.open();
    // Runs while q still has its result open on the same connection.
    exec(QStringLiteral("INSERT INTO t VALUES (5)"));
    database.close(); // closes the open query first
    EXPECT_FALSE(q.active());
    EXPECT_EQ(logins, 0);
    // The host reads the 5 through its own handle, and the insert after it proves that close() did
    // not disconnect that handle.
    EXPECT_EQ(host.scalar("SELECT sum(id) FROM t"), QStringLiteral("5"));
    EXPECT_TRUE(host.exec("INSERT INTO t VALUES (6)"));
}

// The connection carries a translator; the ODBC backend applies it only when told that the
// server is the embedded host database, by a connection-string key or by the installation.
TEST_F(OdbcQuery, TranslatesOnlyWhenTheServerIsTheEmbeddedHostDatabase)
{
    // One text, two statements: the first one's effect is what the second one reads.
    database.dialect.translate = [](const QString &sql) {
        if (sql != QLatin1String("select host_text from dual"))
            return std::vector<std::string>{sql.toStdString()};
        // The result set has to come from the second statement, whose alias is the field
        // firstValue looks up.
        return std::vector<std::string>{"CREATE TEMP TABLE IF NOT EXISTS d (x VARCHAR(20))",
                                        "SELECT 'traduzido' AS host_text"};
    };
    // Folds both outcomes into one string: the field's text, or the message behind "error: ".
    // Untranslated, the select from dual is expected to fail.
    auto firstValue = [this] {
        db::Query q(QStringLiteral("odbc_db"));
        q.sql().add(QStringLiteral("select host_text from dual"));
        try {
            q.open();
        } catch (const db::DatabaseError &e) {
            return QStringLiteral("error: ") + e.message();
        }
        return q.fieldByName(QStringLiteral("HOST_TEXT")).asString();
    };
    struct Case
    {
        const char *name;
        const char *keys;
        const char *installation;
        bool translated;
    };
    const Case cases[] = {
        {"a real Oracle", "", nullptr, false},
        {"key in the connection string", "SumarioServer=hostdb;", nullptr, true},
        {"key braced, other case", "sumarioserver = {HostDB}", nullptr, true},
        {"another server named", "SumarioServer=oracle;", nullptr, false},
        {"installation setting", "", "hostdb", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The variable belongs to the process, so it is set or cleared for every case and nothing
        // carries over from the one before.
        if (c.installation)
            qputenv("SUMARIO_ODBC_SERVER", c.installation);
        else
            qunsetenv("SUMARIO_ODBC_SERVER");
        // Params are taken up at login. Closing here makes the open inside firstValue log in again
        // with the new string.
        database.close();
        // The keys are joined on without a separator, so connectionString has to end with its own
        // ';'.
        database.params = QStringList{QStringLiteral("CONNECTION STRING=") + connectionString +
                                      QLatin1String(c.keys)};
        const QString value = firstValue();
        if (c.translated)
            EXPECT_EQ(value, QStringLiteral("traduzido"));
        else
            EXPECT_TRUE(value.startsWith(QLatin1String("error: "))) << value.toStdString();
    }
    qunsetenv("SUMARIO_ODBC_SERVER");
    // An adopted handle has no connection string: only the installation says so.
    odbctest::HostConnection host(connectionString + QStringLiteral("SumarioServer=hostdb"));
    database.attach(host.dbc());
    EXPECT_TRUE(firstValue().startsWith(QLatin1String("error: ")));
    qputenv("SUMARIO_ODBC_SERVER", "hostdb");
    // Attached anew after the variable changed, so the setting is in place when the handle is
    // adopted.
    database.attach(host.dbc());
    EXPECT_EQ(firstValue(), QStringLiteral("traduzido"));
    qunsetenv("SUMARIO_ODBC_SERVER");
}

} // namespace
