/*
 * Runs one set of cases against db::Query for each Backend value, so that SQLite and ODBC must
 * give the same answers. SetUp connects the fixture's database first and then creates and fills
 * ITEM through the query layer, since a query needs a database to reach. The cases count on its
 * three rows: row 2 has NULL for weight and date, row 3 a name outside ASCII. Cases that need
 * other data create a table of their own. The last test uses no fixture and covers SQLite alone.
 */
#include "db/Query.h"
#include "RawDb.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/RoundTrips.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The query layer behaves the same whichever backend carries it. Statements reach both backends
// untranslated, so the cases use only what every SQL dialect understands; the rows are written
// through the layer itself so that each backend stores values its own way.
struct Backend
{
    // Ends the name of each generated test, so it may hold only letters, digits and underscores.
    const char *name;
    db::BackendKind kind;
};

// gtest builds a new fixture object for each test and backend, so a case may delete rows or change
// the database object without restoring them.
class QueryTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        // Only this branch fills host; elsewhere it stays null, and preparedStatements relies on
        // that.
        if (sqlite()) {
            host = std::make_unique<RawDb>();
            database.attach(host->handle()); // the host's own handle, as the plug-in receives it
        } else {
            database.params = QStringList{QStringLiteral("CONNECTION STRING=") +
                                          testsupport::newOdbcConnectionString()};
        }
        // The first statement to use the connection, so the database must be attached or have its
        // params by now.
        exec(QStringLiteral(
            "CREATE TABLE ITEM(ID INTEGER, NOME VARCHAR(40), PESO DOUBLE, DATA TIMESTAMP)"));
        // One query inserts all three rows. Its parameters keep their values from one execution to
        // the next, so row has to set or clear each of the four every time.
        db::Query insert;
        insert.sql().add(QStringLiteral("INSERT INTO ITEM VALUES (:id, :nome, :peso, :data)"));
        auto row = [&insert](int id, const QString &nome, QVariant peso, QVariant data) {
            insert.paramByName("id").setAsInteger(id);
            insert.paramByName("nome").setAsString(nome);
            // An invalid QVariant, written {} in the calls below, stands for NULL. Without the
            // clear, row 2 would be stored with the 12.5 left over from row 1.
            if (peso.isValid())
                insert.paramByName("peso").setAsFloat(peso.toDouble());
            else
                insert.paramByName("peso").clear();
            if (data.isValid())
                insert.paramByName("data").setAsDateTime(data.toDateTime());
            else
                insert.paramByName("data").clear();
            insert.execSql();
        };
        row(1, QStringLiteral("Picanha"), 12.5, QDateTime(QDate(2026, 12, 15), QTime(12, 0)));
        row(2, QStringLiteral("Cupim"), {}, {});
        row(3, QStringLiteral("Acém"), 30.0, QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
    }

    bool sqlite() const { return GetParam().kind == db::BackendKind::Sqlite; }

    // Static, as it needs nothing from the fixture object: a query built without a database name
    // finds the database by itself. A failing statement throws out of here and fails the test.
    static void exec(const QString &sql)
    {
        db::Query q;
        q.sql().add(sql);
        q.execSql();
    }

    // Statements prepared on the host's handle; -1 where the driver hides its handle.
    int preparedStatements() const
    {
        // Two calls on ODBC both give -1 and so compare equal; the count tells something about
        // reuse on SQLite only.
        if (!host)
            return -1;
        // A null second argument asks SQLite for the first statement of the connection, and null
        // comes back after the last. Whatever is prepared and not yet finalized is counted,
        // whichever query owns it.
        int n = 0;
        for (sqlite3_stmt *s = sqlite3_next_stmt(host->handle(), nullptr); s;
             s = sqlite3_next_stmt(host->handle(), s))
            ++n;
        return n;
    }

    // Declared before database so that it is destroyed after it: the handle that database is
    // attached to must outlive it.
    std::unique_ptr<RawDb> host;
    // GetParam may be used in this initializer because gtest sets the parameter before it
    // constructs the fixture.
    db::Database database{QStringLiteral("Data_Base"), GetParam().kind};
};

TEST_P(QueryTest, CursorFieldsAndTypes)
{
    db::Query q(QStringLiteral("data_base")); // names compare without regard to case
    q.sql().add(QStringLiteral("SELECT ID, NOME, PESO, DATA FROM ITEM"));
    q.sql().add(QStringLiteral("ORDER BY ID"));
    q.open();
    ASSERT_TRUE(q.active());
    EXPECT_FALSE(q.isEmpty());
    EXPECT_EQ(q.fieldNames(), (QStringList{"ID", "NOME", "PESO", "DATA"}));
    // Field lookup ignores case, as the database name does: id and Nome find the columns ID and
    // NOME.
    EXPECT_EQ(q.fieldByName("id").dataType(), db::FieldType::Integer);
    EXPECT_EQ(q.fieldByName("Nome").dataType(), db::FieldType::String);
    EXPECT_EQ(q.fieldByName("PESO").dataType(), db::FieldType::Float);
    // SQLite has no storage class for dates, yet a TIMESTAMP column must still be reported as
    // DateTime.
    EXPECT_EQ(q.fieldByName("DATA").dataType(), db::FieldType::DateTime);
    EXPECT_EQ(q.fieldByName("DATA").displayLabel(), QStringLiteral("DATA"));

    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Picanha"));
    EXPECT_DOUBLE_EQ(q.fieldByName("PESO").asFloat(), 12.5);
    EXPECT_EQ(q.fieldByName("DATA").asDateTime(), QDateTime(QDate(2026, 12, 15), QTime(12, 0)));
    q.next();
    // On row 2 a NULL reads as an invalid variant, an empty string and 0.0, depending on the
    // accessor. Only isNull tells it from a stored zero.
    EXPECT_TRUE(q.fieldByName("PESO").isNull());
    EXPECT_FALSE(q.fieldByName("PESO").asVariant().isValid());
    EXPECT_EQ(q.fieldByName("PESO").asString(), QString());
    EXPECT_EQ(q.fieldByName("PESO").asFloat(), 0.0);
    q.next();
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Acém"));
    EXPECT_EQ(q.fieldByName("PESO").asInteger(), 30);
    // Record numbers start at 1: two calls of next after open lead to 3.
    EXPECT_EQ(q.recordNo(), 3);
    q.next();
    EXPECT_TRUE(q.eof());

    q.first(); // runs again from the start
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 1);
    EXPECT_THROW(q.fieldByName("NOPE"), db::DatabaseError);
}

TEST_P(QueryTest, EveryOccurrenceOfANameCarriesItsValue)
{
    db::Query q;
    q.sql().setText(QStringLiteral("SELECT COUNT(*) N FROM ITEM\n"
                                   "WHERE (ID = :id OR :ID = -1) AND NOME <> ':id' AND ID <> :1"));
    // Three marks but two parameters: :id and :ID share one, :1 is the other, and the ':id' in
    // quotes is plain text.
    EXPECT_EQ(q.paramCount(), 2);
    q.paramByName(QStringLiteral("Id")).setAsInteger(-1);
    q.paramByName(QStringLiteral("1")).setAsInteger(3);
    q.open();
    // With id at -1 the OR is true for every row, and ID <> 3 then leaves rows 1 and 2. If only
    // the first occurrence were bound, the count would be 0.
    EXPECT_EQ(q.fieldByName("N").asInteger(), 2);
    q.close();
    // Parameter 1 still holds 3 from the first run. The new value is a float, which must still
    // match the integer column: only row 1 is left.
    q.paramByName(QStringLiteral("ID")).setAsFloat(1);
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 1);
    EXPECT_THROW(q.paramByName(QStringLiteral("missing")), db::DatabaseError);
}

TEST_P(QueryTest, NamesInCommentsAndQuotesAreNotParameters)
{
    exec(QStringLiteral("CREATE TABLE t (id INTEGER, grupo INTEGER, name VARCHAR(20))"));
    exec(QStringLiteral("INSERT INTO t VALUES (1, 10, 'a'), (2, 10, 'b'), (3, 20, 'c'), "
                        "(4, 30, 'd')"));
    db::Query q;
    q.sql().add(QStringLiteral("SELECT id FROM t"));
    q.sql().add(QStringLiteral("WHERE (grupo = :a AND id > :b) OR id = :A * 3 - :1 -- :ignored"));
    // This line counts only if the text keeps its lines apart; joined to the one before, it would
    // belong to the comment.
    q.sql().add(QStringLiteral("   OR name = ':a' ORDER BY id"));
    ASSERT_EQ(q.paramCount(), 3);
    // Neither call closes the query, so open itself must start the statement again with the values
    // set since.
    auto ids = [&q] {
        QList<qint64> found;
        for (q.open(); !q.eof(); q.next())
            found << q.field(0).asInteger();
        return found;
    };
    q.paramByName(QStringLiteral("a")).setAsInteger(10);
    q.paramByName(QStringLiteral("b")).setAsInteger(1);
    q.paramByName(QStringLiteral("1")).setAsInteger(26); // 10 * 3 - 26 = 4
    // Group 10 with id above 1 gives row 2, and the subtraction gives row 4.
    EXPECT_EQ(ids(), (QList<qint64>{2, 4}));
    // The same text again with new values, on the statement prepared the first time.
    q.paramByName(QStringLiteral("A")).setAsInteger(20);
    q.paramByName(QStringLiteral("b")).setAsInteger(0);
    q.paramByName(QStringLiteral("1")).setAsInteger(59); // 20 * 3 - 59 = 1
    EXPECT_EQ(ids(), (QList<qint64>{1, 3}));
}

// The result columns come from no table, so no declared column type helps: each value must be
// readable from what was bound.
TEST_P(QueryTest, BindsEachValueType)
{
    db::Query q;
    q.sql().add(QStringLiteral("SELECT :t T, :i I, :f F, :d D, :n N"));
    q.paramByName("t").setAsString(QStringLiteral("ção"));
    q.paramByName("i").setAsInteger(7);
    q.paramByName("f").setAsFloat(2.25);
    q.paramByName("d").setAsDateTime(QDateTime(QDate(2024, 3, 15), QTime(6, 30)));
    q.paramByName("n").clear();
    q.open();
    EXPECT_EQ(q.fieldByName("T").asString(), QStringLiteral("ção"));
    EXPECT_EQ(q.fieldByName("I").asInteger(), 7);
    EXPECT_DOUBLE_EQ(q.fieldByName("F").asFloat(), 2.25);
    EXPECT_EQ(q.fieldByName("D").asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(6, 30)));
    EXPECT_TRUE(q.fieldByName("N").isNull());
}

TEST_P(QueryTest, ValuesOfEachKindAndNullAreStoredAndReadBack)
{
    exec(QStringLiteral("CREATE TABLE t (s VARCHAR(20), i INTEGER, f DOUBLE, ts TIMESTAMP)"));
    db::Query insert;
    insert.sql().add(QStringLiteral("INSERT INTO t VALUES (:s, :i, :f, :ts)"));
    const QDateTime when(QDate(2024, 12, 31), QTime(23, 59, 58));
    insert.paramByName(QStringLiteral("s")).setAsString(QStringLiteral("Coxão mole"));
    insert.paramByName(QStringLiteral("i")).setAsInteger(7);
    insert.paramByName(QStringLiteral("f")).setAsFloat(1.25);
    insert.paramByName(QStringLiteral("ts")).setAsDateTime(when);
    insert.execSql();
    // Clears all four parameters, so the second execution of the same statement stores a row of
    // NULLs.
    insert.paramByName(QStringLiteral("s")).clear();
    insert.paramByName(QStringLiteral("i")).clear();
    insert.paramByName(QStringLiteral("f")).clear();
    insert.paramByName(QStringLiteral("ts")).clear();
    insert.execSql();

    db::Query q;
    // SQLite sorts NULL below any other value, so descending order puts the filled row first and
    // the row of NULLs second.
    q.sql().add(QStringLiteral("SELECT s, i, f, ts FROM t ORDER BY i DESC"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("s")).asString(), QStringLiteral("Coxão mole"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("i")).asInteger(), 7);
    EXPECT_EQ(q.fieldByName(QStringLiteral("f")).asFloat(), 1.25);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ts")).asDateTime(), when);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ts")).dataType(), db::FieldType::DateTime);
    q.next();
    // An ASSERT, because the loop below needs a current row to read fields from.
    ASSERT_FALSE(q.eof());
    for (int c = 0; c < q.fieldCount(); ++c)
        EXPECT_TRUE(q.field(c).isNull()) << c;
    q.next();
    EXPECT_TRUE(q.eof());
}

TEST_P(QueryTest, ReopeningTheSameTextReusesThePreparedStatement)
{
    db::Query q;
    q.sql().add(QStringLiteral("SELECT NOME FROM ITEM WHERE ID = :id"));
    q.paramByName("id").setAsInteger(1);
    q.open();
    // Taken after the first open, when the statement is already prepared; each later open must
    // leave the count as it is.
    const int prepared = preparedStatements();
    for (int id : {3, 2, 1, 3}) {
        q.close();
        q.paramByName("id").setAsInteger(id);
        q.open();
        EXPECT_EQ(preparedStatements(), prepared);
    }
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Acém"));

    // A changed text is parsed again and keeps the values of names that remain.
    q.sql().set(0, QStringLiteral("SELECT NOME || '!' AS X FROM ITEM WHERE ID = :ID"));
    // The parameter still holds 3, the last id of the loop, although the text now spells it :ID.
    q.open();
    EXPECT_EQ(q.fieldByName("X").asString(), QStringLiteral("Acém!"));
}

TEST_P(QueryTest, EmptyResultAndExecSql)
{
    db::Query q;
    q.sql().add(QStringLiteral("SELECT * FROM ITEM WHERE ID < 0"));
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    // The columns are known even when no row comes back.
    EXPECT_EQ(q.fieldCount(), 4);

    db::Query del;
    del.sql().add(QStringLiteral("DELETE FROM ITEM WHERE ID = :id"));
    del.paramByName("id").setAsInteger(2);
    del.execSql();
    // execSql leaves no cursor open, so the query does not become active.
    EXPECT_FALSE(del.active());
    q.close();
    q.sql().set(0, QStringLiteral("SELECT COUNT(*) C FROM ITEM"));
    q.open();
    EXPECT_EQ(q.fieldByName("C").asInteger(), 2);
}

TEST_P(QueryTest, FailuresCarryTheDatabaseTextAndTheStatement)
{
    const struct
    {
        QString sql;
        QString named; // what the database's text names
    } cases[] = {{QStringLiteral("SELECT NOPE FROM ITEM"), QStringLiteral("NOPE")},
                 {QStringLiteral("SELECT * FROM nowhere"), QStringLiteral("nowhere")}};
    for (const auto &c : cases) {
        db::Query q;
        q.sql().add(c.sql);
        // Caught by hand instead of with EXPECT_THROW, since the contents of the exception are
        // checked too.
        try {
            q.open();
            ADD_FAILURE() << "opened: " << c.sql.toStdString();
        } catch (const db::DatabaseError &e) {
            EXPECT_TRUE(e.message().contains(c.named)) << e.message().toStdString();
            EXPECT_EQ(e.statement(), c.sql);
        }
        // A failed open must not leave the query looking open.
        EXPECT_FALSE(q.active());
    }

    // Building a query with an unknown database name is accepted; the error comes at open.
    db::Query unknown(QStringLiteral("Other_Base"));
    unknown.sql().add(QStringLiteral("SELECT 1"));
    EXPECT_THROW(unknown.open(), db::DatabaseError);
}

TEST_P(QueryTest, AfterOpenSeesTheRows)
{
    db::Query q;
    q.sql().add(QStringLiteral("SELECT ROWID, NOME FROM ITEM"));
    // Runs inside open, once the fields exist, and gets the query itself. What it sets on a field
    // must still hold when open returns.
    q.afterOpen = [](db::Query &self) { self.fieldByName("ROWID").setVisible(false); };
    q.open();
    EXPECT_FALSE(q.field(0).visible());
    EXPECT_TRUE(q.field(1).visible());
}

TEST_P(QueryTest, OnlyOneStatementPerText)
{
    db::Query q;
    q.sql().add(QStringLiteral("DELETE FROM ITEM WHERE ID = 1; DELETE FROM ITEM"));
    // The whole text must be refused before its first statement runs: a count of 2 below would
    // mean that the first DELETE had run, 0 that both had.
    EXPECT_THROW(q.execSql(), db::DatabaseError);
    q.sql().clear();
    q.sql().add(QStringLiteral("SELECT COUNT(*) C FROM ITEM"));
    q.open();
    EXPECT_EQ(q.fieldByName("C").asInteger(), 3); // neither statement ran
}

// A computed REAL reads as the number SQLite writes, to 15 significant digits, on both backends
// (the ODBC driver passes SQLite's text on): as the host's decimal arithmetic gives it, so that
// 621.318 kg at 57.50 is 35725.785 and its cent rounds up, not 35725.784999999996.
TEST_P(QueryTest, ComputedRealsReadAsTheirFifteenDigits)
{
    struct Case
    {
        const char *expression;
        double expected;
    };
    // In binary, 0.1 + 0.2 gives 0.30000000000000004, which 15 digits turn into 0.3. The whole
    // part of 1e15 + 0.25 already takes 16 digits, so the quarter is lost.
    const Case cases[] = {
        {"621.318 * 57.5", 35725.785},
        {"0.1 + 0.2", 0.3},
        {"1.0 / 3", 0.333333333333333},
        {"-2.675", -2.675},
        {"1e300 * 10", 1e301},
        {"1e15 + 0.25", 1e15},
        {"123.5", 123.5},
        {"-621.318 * 57.5", -35725.785},
        // within a millionth of a few-decimal number, yet not it: still read through the digits
        {"0.1 * 0.1", 0.01},
        {"1.1 * 1.1", 1.21},
        {"1.000001 * 3", 3.000003},
        // few decimals, stored as they are
        {"999999999.999999", 999999999.999999},
        {"12.345 * 2", 24.69},
    };
    db::Query q;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        q.close();
        q.sql().setText(QStringLiteral("SELECT %1 V").arg(QLatin1String(c.expression)));
        q.open();
        // Exact on purpose: EXPECT_DOUBLE_EQ allows a difference of four units in the last place
        // and would accept 0.30000000000000004 for 0.3.
        EXPECT_EQ(q.field(0).asFloat(), c.expected);
        EXPECT_EQ(q.field(0).asVariant().toDouble(), c.expected);
    }
}

// Each execution is a round trip, and so is each block of rows fetched, the first one included:
// 64 KB unless the query asks for another (here a text of 8 characters a row: 8,192 rows to the
// client's own block).
TEST_P(QueryTest, RoundTripsAreExecutionsAndBlocksOfRows)
{
    struct Case
    {
        int rows;
        // 0 asks for the default block size.
        long blockBytes;
        long roundTrips;
    };
    // The trips are one execution plus the blocks. 20,000 rows at 8,192 a block need 3 blocks, so
    // 4 trips; with 1 MB they fit in one block, so 2. Blocks of 80 bytes hold 10 rows, so 25 rows
    // take 3 blocks. No rows means no block, and exactly 8,192 rows cost no extra trip to find the
    // end.
    const Case cases[] = {{0, 0, 1},     {1, 0, 2},           {8192, 0, 2}, {8193, 0, 3},
                          {20000, 0, 4}, {20000, 1 << 20, 2}, {25, 80, 4},  {0, 80, 1}};
    db::Query q;
    // The recursion yields its first row even when :rows is 0; the outer WHERE removes it, which
    // makes the empty cases empty.
    q.sql().add(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                               " WHERE i < :rows) SELECT 'abcdefgh' FROM n WHERE i <= :rows"));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, block " << c.blockBytes);
        // A new counter for each case, made before open, so that it takes in this case's execution
        // and blocks and no others.
        db::RoundTrips counted;
        q.close();
        q.setFetchBlockBytes(c.blockBytes);
        q.paramByName(QStringLiteral("rows")).setAsInteger(c.rows);
        int read = 0;
        for (q.open(); !q.eof(); q.next())
            ++read;
        EXPECT_EQ(read, c.rows);
        EXPECT_EQ(counted.executions(), 1);
        EXPECT_EQ(counted.roundTrips(), c.roundTrips);
    }
    // Each open statement fills a buffer of its own: two read in turns, 8,192 rows each, are one
    // block each.
    db::Query other;
    other.sql().setText(q.sql().text());
    db::RoundTrips counted;
    // The last case left q with blocks of 80 bytes; this returns it to the default.
    q.setFetchBlockBytes(0);
    for (db::Query *each : {&q, &other}) {
        each->close();
        each->paramByName(QStringLiteral("rows")).setAsInteger(8192);
        each->open();
    }
    // Read in turns on purpose: with one buffer shared by both, every switch would cost another
    // block.
    for (; !q.eof(); q.next())
        other.next();
    EXPECT_TRUE(other.eof());
    // One execution and one block for each of the two queries.
    EXPECT_EQ(counted.roundTrips(), 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, QueryTest,
                         ::testing::Values(Backend{"Sqlite", db::BackendKind::Sqlite},
                                           Backend{"Odbc", db::BackendKind::Odbc}),
                         [](const ::testing::TestParamInfo<Backend> &info) {
                             return std::string(info.param.name);
                         });

// The embedded database stands in for the host's: it reads as the host's database reads what
// the ODBC driver of the tests passes on as it stands.
TEST(SqliteQuery, EmptyTextIsNullAndANoteMayFollowTheStatement)
{
    RawDb host;
    db::Database database{QStringLiteral("Data_Base"), db::BackendKind::Sqlite};
    database.attach(host.handle());
    db::Query q;
    // OnlyOneStatementPerText refuses a second statement after the semicolon; a comment there is
    // not one.
    q.sql().add(QStringLiteral("SELECT :e E; /* trailing note */"));
    q.paramByName("e").setAsString(QString()); // the host's database has no empty strings
    q.open();
    EXPECT_TRUE(q.fieldByName("E").isNull());
}

} // namespace
