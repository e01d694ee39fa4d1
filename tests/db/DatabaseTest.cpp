/*
 * Tests how a database object is found by name, reads its parameters, and moves between closed,
 * logged in and attached. A login of its own opens a file and runs the afterConnect callback,
 * while attaching borrows a handle the host keeps. Queries reach their database by name, so a test
 * creates the database object before the query that uses it.
 */
#include "db/Database.h"
#include "TestSupport.h"
#include "db/DbError.h"
#include "db/Query.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Builds the file with plain SQLite calls, so the fixture data does not depend on the classes
// under test. It holds two rows, 1 and 2, which later counts rely on.
QString makeFile()
{
    const QString path = testsupport::tempDir() + QStringLiteral("/own.db");
    sqlite3 *raw = nullptr;
    sqlite3_open(path.toUtf8().constData(), &raw);
    sqlite3_exec(raw, "CREATE TABLE T(A INTEGER); INSERT INTO T VALUES (1),(2);", nullptr, nullptr,
                 nullptr);
    sqlite3_close(raw);
    return path;
}

TEST(Database, FoundByNameWithoutRegardToCase)
{
    db::Database d(QStringLiteral("Data_Base"), db::BackendKind::Sqlite);
    EXPECT_EQ(db::Database::find(u"data_base"), &d);
    EXPECT_EQ(db::Database::find(u"DATA_BASE"), &d);
    EXPECT_EQ(db::Database::find(u"other"), nullptr);
}

TEST(Database, ParameterKeysIgnoreCaseAndTheFirstLineWins)
{
    db::Database d(QStringLiteral("P"), db::BackendKind::Sqlite);
    d.params = QStringList{QStringLiteral("DEFAULT COMPANY=5"), QStringLiteral("language=2"),
                           QStringLiteral("Default Company=9"), QStringLiteral("EMPTY=")};
    // Two lines carry this key in different case; the first one, 5, is returned and the later 9 is
    // ignored.
    EXPECT_EQ(d.paramValue(u"default company"), QStringLiteral("5"));
    EXPECT_EQ(d.paramValue(u"LANGUAGE"), QStringLiteral("2"));
    // A key with nothing after the equals sign still counts as present.
    EXPECT_TRUE(d.hasParam(u"empty"));
    EXPECT_FALSE(d.hasParam(u"absent"));
}

TEST(Database, OwnLoginRunsAfterConnectAndCloseEndsEveryQuery)
{
    db::Database d(QStringLiteral("Own"), db::BackendKind::Sqlite);
    d.params = QStringList{QStringLiteral("SERVER NAME=") + makeFile()};
    int connects = 0;
    d.afterConnect = [&](db::Database &self) {
        ++connects;
        // The state is already LoggedIn while the callback runs, not only after it returns.
        EXPECT_EQ(self.state(), db::Database::State::LoggedIn);
    };
    db::Query q(QStringLiteral("own"));
    q.sql().add(QStringLiteral("SELECT A FROM T ORDER BY A"));
    q.open(); // logs in on first use
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(d.state(), db::Database::State::LoggedIn);
    d.close();
    // The query was left open on purpose: closing the database has to end it without a call on the
    // query itself.
    EXPECT_FALSE(q.active());
    EXPECT_EQ(d.state(), db::Database::State::Closed);
    // The closed query keeps its SQL and can be opened again, which brings a second login and a
    // second callback.
    q.open(); // logs in again
    EXPECT_EQ(connects, 2);
    EXPECT_EQ(q.fieldByName("A").asInteger(), 1);
}

TEST(Database, AttachingNeverRunsAfterConnectNorClosesTheHostHandle)
{
    sqlite3 *host = nullptr;
    ASSERT_EQ(sqlite3_open(makeFile().toUtf8().constData(), &host), SQLITE_OK);
    {
        // The block destroys the database object before the host's handle is examined.
        db::Database d(QStringLiteral("Data_Base"), db::BackendKind::Sqlite);
        bool connected = false;
        d.afterConnect = [&](db::Database &) { connected = true; };
        d.attach(host);
        EXPECT_EQ(d.state(), db::Database::State::Attached);
        // No database name is given, yet the insert reaches the attached database, as the row
        // count below proves.
        db::Query q;
        q.sql().add(QStringLiteral("INSERT INTO T VALUES (3)"));
        q.execSql();
        EXPECT_FALSE(connected);
        d.close();
        EXPECT_EQ(d.state(), db::Database::State::Closed);
        // Left attached at the end of the block, so the destructor also has to spare the host's
        // handle.
        d.attach(host); // attaching again after a close works the same
    }
    // The host's handle is still open, usable, and sees what we wrote in its session.
    sqlite3_stmt *s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(host, "SELECT COUNT(*) FROM T", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // Two rows from the file plus the one inserted through the query make 3.
    EXPECT_EQ(sqlite3_column_int(s, 0), 3);
    sqlite3_finalize(s);
    // SQLite reports busy here if a prepared statement is left on the handle, so OK also shows
    // that the database object left none behind.
    EXPECT_EQ(sqlite3_close(host), SQLITE_OK);
}

TEST(Database, LoginFailuresAreDatabaseErrors)
{
    db::Database d(QStringLiteral("Bad"), db::BackendKind::Sqlite);
    EXPECT_THROW(d.open(), db::DatabaseError); // no file named
    d.params = QStringList{QStringLiteral("SERVER NAME=/nonexistent/x.db")};
    EXPECT_THROW(d.open(), db::DatabaseError);
    EXPECT_EQ(d.state(), db::Database::State::Closed);

    db::Database own(QStringLiteral("Own2"), db::BackendKind::Sqlite);
    own.params = QStringList{QStringLiteral("SERVER NAME=") + makeFile()};
    // The file opens, but the callback throws. The error must reach the caller and the
    // half-finished login must be undone, leaving the state Closed.
    own.afterConnect = [](db::Database &) { throw db::DatabaseError(QStringLiteral("ORA-01979")); };
    EXPECT_THROW(own.open(), db::DatabaseError);
    EXPECT_EQ(own.state(), db::Database::State::Closed);
}

} // namespace

namespace {
// The host may close its handle after this library is gone: nothing of ours may stay on it.
} // namespace
