#include "OdbcTestSupport.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"

#include <gtest/gtest.h>

namespace {

// The query layer on the ODBC backend: statements go to the driver untranslated, so these use
// only what every SQL dialect understands.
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

    const QString connectionString = odbctest::newConnectionString();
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

TEST_F(OdbcQuery, EveryOccurrenceOfANameCarriesItsValue)
{
    exec(QStringLiteral("CREATE TABLE t (id INTEGER, grupo INTEGER, name VARCHAR(20))"));
    exec(QStringLiteral("INSERT INTO t VALUES (1, 10, 'a'), (2, 10, 'b'), (3, 20, 'c'), "
                        "(4, 30, 'd')"));
    db::Query q(QStringLiteral("odbc_db"));
    q.sql().add(QStringLiteral("SELECT id FROM t"));
    q.sql().add(QStringLiteral("WHERE (grupo = :a AND id > :b) OR id = :A * 3 - :1 -- :ignored"));
    q.sql().add(QStringLiteral("   OR name = ':a' ORDER BY id"));
    ASSERT_EQ(q.paramCount(), 3);
    auto ids = [&q] {
        QList<qint64> found;
        for (q.open(); !q.eof(); q.next())
            found << q.field(0).asInteger();
        return found;
    };
    q.paramByName(QStringLiteral("a")).setAsInteger(10);
    q.paramByName(QStringLiteral("b")).setAsInteger(1);
    q.paramByName(QStringLiteral("1")).setAsInteger(26); // 10 * 3 - 26 = 4
    EXPECT_EQ(ids(), (QList<qint64>{2, 4}));
    // The same text again with new values, on the statement prepared the first time.
    q.paramByName(QStringLiteral("A")).setAsInteger(20);
    q.paramByName(QStringLiteral("b")).setAsInteger(0);
    q.paramByName(QStringLiteral("1")).setAsInteger(59); // 20 * 3 - 59 = 1
    EXPECT_EQ(ids(), (QList<qint64>{1, 3}));
}

TEST_F(OdbcQuery, ValuesOfEachKindAndNullReachTheDriver)
{
    exec(QStringLiteral("CREATE TABLE t (s VARCHAR(20), i INTEGER, f DOUBLE, ts TIMESTAMP)"));
    db::Query insert(QStringLiteral("odbc_db"));
    insert.sql().add(QStringLiteral("INSERT INTO t VALUES (:s, :i, :f, :ts)"));
    const QDateTime when(QDate(2024, 12, 31), QTime(23, 59, 58));
    insert.paramByName(QStringLiteral("s")).setAsString(QStringLiteral("Coxão mole"));
    insert.paramByName(QStringLiteral("i")).setAsInteger(7);
    insert.paramByName(QStringLiteral("f")).setAsFloat(1.25);
    insert.paramByName(QStringLiteral("ts")).setAsDateTime(when);
    insert.execSql();
    insert.paramByName(QStringLiteral("s")).clear();
    insert.paramByName(QStringLiteral("i")).clear();
    insert.paramByName(QStringLiteral("f")).clear();
    insert.paramByName(QStringLiteral("ts")).clear();
    insert.execSql();

    db::Query q(QStringLiteral("odbc_db"));
    q.sql().add(QStringLiteral("SELECT s, i, f, ts FROM t ORDER BY i DESC"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("s")).asString(), QStringLiteral("Coxão mole"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("i")).asInteger(), 7);
    EXPECT_EQ(q.fieldByName(QStringLiteral("f")).asFloat(), 1.25);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ts")).asDateTime(), when);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ts")).dataType(), db::FieldType::DateTime);
    q.next();
    ASSERT_FALSE(q.eof());
    for (int c = 0; c < q.fieldCount(); ++c)
        EXPECT_TRUE(q.field(c).isNull()) << c;
    q.next();
    EXPECT_TRUE(q.eof());
}

TEST_F(OdbcQuery, FailuresCarryTheDriversTextAndTheStatement)
{
    db::Query q(QStringLiteral("odbc_db"));
    q.sql().add(QStringLiteral("SELECT * FROM nowhere"));
    try {
        q.open();
        ADD_FAILURE() << "opened";
    } catch (const db::DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table: nowhere")))
            << e.message().toStdString();
        EXPECT_EQ(e.statement(), QStringLiteral("SELECT * FROM nowhere"));
    }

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
