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
        database.params = QStringList{QStringLiteral("CONNECTION STRING=") + connectionString};
        database.afterConnect = [this](db::Database &) { ++logins; };
    }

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
    exec(QStringLiteral("INSERT INTO t VALUES (5)"));
    database.close(); // closes the open query first
    EXPECT_FALSE(q.active());
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(host.scalar("SELECT sum(id) FROM t"), QStringLiteral("5"));
    EXPECT_TRUE(host.exec("INSERT INTO t VALUES (6)"));
}

} // namespace
