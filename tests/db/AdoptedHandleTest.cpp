// The host's handle adopted by the SQLite backend, in the orders a host may close it in.
#include "db/sqlite/AdoptedHandle.h"
#include "RawDb.h"
#include "db/DbError.h"
#include "db/sqlite/SqliteBackend.h"

#include <gtest/gtest.h>

namespace {

// Answers a fixed 42, so a query shows at once whether this registration is the one in effect.
void ourFunction(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int(ctx, 42);
}

// A dialect that registers one function and counts its uninstalls.
db::Dialect countingDialect(int &uninstalls)
{
    db::Dialect dialect;
    dialect.install = [](sqlite3 *db) {
        // Name, argument count and encoding must be the same here and in the uninstall, since
        // SQLite identifies a function by them.
        sqlite3_create_function_v2(db, "OUR_FUNCTION", 0, SQLITE_UTF8, nullptr, ourFunction,
                                   nullptr, nullptr, nullptr);
    };
    dialect.uninstall = [&uninstalls](sqlite3 *db) {
        ++uninstalls;
        // Registering with null callbacks deletes the function. SQLite refuses while a statement
        // is running on the connection, and the result passes that refusal on.
        return sqlite3_create_function_v2(db, "OUR_FUNCTION", 0, SQLITE_UTF8, nullptr, nullptr,
                                          nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    return dialect;
}

TEST(AdoptedHandle, TakesItsFunctionsOffAndLeavesNothingOnTheHostsConnection)
{
    RawDb host(QStringLiteral(":memory:"));
    int uninstalls = 0;
    auto connection = db::sqlite::adopt(host.handle(), countingDialect(uninstalls));
    EXPECT_EQ(host.value(QStringLiteral("SELECT OUR_FUNCTION()")).toInt(), 42);
    // Dropping the connection is what runs the uninstall; the host's handle stays open and answers
    // the queries that follow.
    connection.reset();
    EXPECT_EQ(uninstalls, 1);
    EXPECT_TRUE(host.error(QStringLiteral("SELECT OUR_FUNCTION()")).contains("no such function"));
    EXPECT_EQ(host.value(QStringLiteral("SELECT count(*) FROM pragma_function_list WHERE name "
                                        "LIKE 'sumario%'"))
                  .toInt(),
              0);
    EXPECT_FALSE(db::sqlite::codeKeptLoaded());
    EXPECT_TRUE(host.close());
}

TEST(AdoptedHandle, AHandleTheHostClosedIsNeverTouchedAgain)
{
    RawDb host(QStringLiteral(":memory:"));
    int uninstalls = 0;
    auto connection = db::sqlite::adopt(host.handle(), countingDialect(uninstalls));
    // The host closes first, while the adopted connection is still alive.
    ASSERT_TRUE(host.close());
    EXPECT_THROW(connection->prepare(QStringLiteral("SELECT 1")), db::DatabaseError);
    connection.reset();
    // The uninstall must not run at all, because it would hand SQLite a handle that is already
    // closed.
    EXPECT_EQ(uninstalls, 0);
}

// Last: it keeps this test program's code loaded, as it would the library's.
TEST(AdoptedHandle, ARunningStatementOfTheHostKeepsTheCodeLoaded)
{
    RawDb host(QStringLiteral(":memory:"));
    host.exec(QStringLiteral("CREATE TABLE T(A); INSERT INTO T VALUES (1), (2)"));
    sqlite3_stmt *cursor = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(host.handle(), "SELECT A FROM T", -1, &cursor, nullptr),
              SQLITE_OK);
    // One step of a two-row result leaves the statement active, which is the state in which SQLite
    // will not remove a function.
    ASSERT_EQ(sqlite3_step(cursor), SQLITE_ROW);
    int uninstalls = 0;
    auto connection = db::sqlite::adopt(host.handle(), countingDialect(uninstalls));
    connection.reset();
    EXPECT_EQ(uninstalls, 1);
    EXPECT_TRUE(db::sqlite::codeKeptLoaded()); // SQLite refused: the function stays, and works
    // The host's cursor goes on to its second row, so the refused removal did not disturb it.
    EXPECT_EQ(sqlite3_step(cursor), SQLITE_ROW);
    // Finalized before the close below, since SQLite does not close a connection that still has a
    // prepared statement.
    sqlite3_finalize(cursor);
    EXPECT_EQ(host.value(QStringLiteral("SELECT OUR_FUNCTION()")).toInt(), 42);
    EXPECT_TRUE(host.close());
}

} // namespace
