/*
 * Plays a host application that lends its open ODBC connection to db::odbc::adopt() and checks
 * what the host still has afterwards. A HostConnection creates the table, our side prepares and
 * runs statements on the same handle, and the host then queries the result itself. Transaction
 * state and data are thus shared both ways, while closing, committing and rolling back stay with
 * the host. The last test passes handles that are no open connection and expects an error.
 */
#include "OdbcTestSupport.h"
#include "TestSupport.h"
#include "db/DbError.h"
#include "db/odbc/OdbcBackend.h"

#include <gtest/gtest.h>
#include <sqlext.h>

namespace {

// Runs one statement on an adopted connection and lets every handle of ours go.
void insertThroughAdoptedConnection(SQLHDBC host, int id)
{
    // Locals are destroyed in reverse order, both statements before the connection object, so the
    // caller looks at the host only after ours are gone.
    auto conn = db::odbc::adopt(host);
    EXPECT_TRUE(conn->adopted());
    auto insert = conn->prepare(QStringLiteral("INSERT INTO t (id) VALUES (?)"));
    insert->bind(0, id);
    insert->execute();
    auto count = conn->prepare(QStringLiteral("SELECT count(*) FROM t"));
    count->execute();
    // A failing ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(count->next()); // leaves its cursor open on purpose
}

TEST(OdbcAdopt, HostConnectionStaysOpenAndUsableAfterOursIsGone)
{
    odbctest::HostConnection host(testsupport::newOdbcConnectionString());
    ASSERT_TRUE(host.exec("CREATE TABLE t (id INTEGER)"));
    insertThroughAdoptedConnection(host.dbc(), 1);
    insertThroughAdoptedConnection(host.dbc(), 2);
    EXPECT_EQ(host.scalar("SELECT count(*) FROM t"), QStringLiteral("2"));
    EXPECT_TRUE(host.exec("INSERT INTO t (id) VALUES (3)"));
    // 1 + 2 from the two adopted connections and 3 from the host make 6.
    EXPECT_EQ(host.scalar("SELECT sum(id) FROM t"), QStringLiteral("6"));
}

TEST(OdbcAdopt, SharesTheHostTransactionAndNeverEndsIt)
{
    odbctest::HostConnection host(testsupport::newOdbcConnectionString());
    // Created while autocommit is still on, so the rollback below takes away the rows but not the
    // table.
    ASSERT_TRUE(host.exec("CREATE TABLE t (id INTEGER)"));
    host.setAutocommit(false);
    ASSERT_TRUE(host.exec("INSERT INTO t (id) VALUES (1)"));
    {
        // The inner block destroys our objects before the host's state is checked.
        auto conn = db::odbc::adopt(host.dbc());
        auto count = conn->prepare(QStringLiteral("SELECT count(*) FROM t"));
        count->execute();
        ASSERT_TRUE(count->next());
        EXPECT_EQ(count->toInt64(0), 1); // sees the host's uncommitted row
        auto insert = conn->prepare(QStringLiteral("INSERT INTO t (id) VALUES (2)"));
        insert->execute();
    }
    EXPECT_FALSE(host.autocommit());
    EXPECT_EQ(host.scalar("SELECT count(*) FROM t"), QStringLiteral("2"));
    host.rollback(); // had we committed, our row would survive this
    EXPECT_EQ(host.scalar("SELECT count(*) FROM t"), QStringLiteral("0"));
}

TEST(OdbcAdopt, AHostOnOdbc2GetsDatesAndTimestampsAlike)
{
    // An ODBC 2 application sees the old type codes (SQL_DATE, SQL_TIMESTAMP).
    odbctest::HostConnection host(testsupport::newOdbcConnectionString(), true, SQL_OV_ODBC2);
    ASSERT_TRUE(host.exec("CREATE TABLE t (d DATE, ts TIMESTAMP)"));
    ASSERT_TRUE(host.exec("INSERT INTO t VALUES ('2024-03-15', '2024-03-15 10:11:12')"));
    auto conn = db::odbc::adopt(host.dbc());
    auto select = conn->prepare(QStringLiteral("SELECT d, ts FROM t"));
    select->execute();
    EXPECT_EQ(select->columnType(0), db::FieldType::DateTime);
    EXPECT_EQ(select->columnType(1), db::FieldType::DateTime);
    ASSERT_TRUE(select->next());
    // A DATE has no time of day and reads as midnight.
    EXPECT_EQ(select->toDateTime(0), QDate(2024, 3, 15).startOfDay());
    EXPECT_EQ(select->toDateTime(1), QDateTime(QDate(2024, 3, 15), QTime(10, 11, 12)));
}

TEST(OdbcAdopt, AHandleThatIsNoOpenConnectionIsRefused)
{
    odbctest::HostConnection notConnected(QString(), false);
    try {
        db::odbc::adopt(notConnected.dbc());
        ADD_FAILURE() << "adopted a closed connection";
    } catch (const db::DatabaseError &e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("08003")) << e.message().toStdString();
    }
    EXPECT_THROW(db::odbc::adopt(nullptr), db::DatabaseError);
}

} // namespace
