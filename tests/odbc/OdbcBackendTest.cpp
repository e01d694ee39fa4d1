/*
 * Runs the ODBC backend against a real SQLite driver and checks what a caller of the
 * db::Connection and db::Statement interfaces gets back. Most tests follow one path: prepare, bind
 * from index 0, execute, then next() before the values of a row are read. Two table-driven tests
 * call the type and text conversions directly, without a connection, and another looks at failed
 * logins. The last test compares fetching in arrays of rows with fetching row by row, taking the
 * latter as the reference.
 */
#include "db/odbc/OdbcBackend.h"
#include "OdbcTestSupport.h"
#include "TestSupport.h"
#include "db/DbError.h"
#include "db/odbc/OdbcStatement.h"

#include <gtest/gtest.h>
#include <sqlext.h>

using db::FieldType;

namespace {

// Gives each test its own login and two helpers: run() for statements that should work and
// failure() for those that should not. Many tests create a table named t and none drops it, so
// each connection string has to lead to a database without one.
class OdbcBackend : public ::testing::Test
{
protected:
    void SetUp() override { conn = db::odbc::connect(testsupport::newOdbcConnectionString()); }

    // Prepares, binds and runs; the caller reads the rows.
    std::unique_ptr<db::Statement> run(const QString &sql, const QVariantList &params = {})
    {
        auto stmt = conn->prepare(sql);
        // This check does not stop the helper, so a wrong count is reported together with the SQL
        // before binding goes on.
        EXPECT_EQ(stmt->parameterCount(), params.size()) << sql.toStdString();
        for (int i = 0; i < params.size(); ++i)
            stmt->bind(i, params[i]);
        // The returned statement stands before its first row; a caller has to call next() before
        // reading values.
        stmt->execute();
        return stmt;
    }

    // The error a statement raises, whether at prepare or at execute.
    db::DatabaseError failure(const QString &sql)
    {
        // The statement inside run() is released as the exception unwinds, so only the copied
        // error comes back.
        try {
            run(sql);
        } catch (const db::DatabaseError &e) {
            return e;
        }
        ADD_FAILURE() << "no error from " << sql.toStdString();
        // Reached only when nothing was thrown. The test has already been marked as failed, and an
        // ASSERT could not be used in a function that returns a value.
        return db::DatabaseError({});
    }

    // Outlives the statements local to a test body, except where a test resets it on purpose.
    std::unique_ptr<db::Connection> conn;
};

TEST_F(OdbcBackend, LoginRunsStatementsOnItsOwnConnection)
{
    EXPECT_FALSE(conn->adopted());
    EXPECT_STREQ(conn->backendName(), "odbc");
    run(QStringLiteral("CREATE TABLE t (id INTEGER, name VARCHAR(40))"));
    auto insert = conn->prepare(QStringLiteral("INSERT INTO t (id, name) VALUES (?, ?)"));
    // One prepared statement serves both rows: new values are bound and it runs again without a
    // reset.
    for (int id : {1, 2}) {
        insert->bind(0, id);
        insert->bind(1, QStringLiteral("Lingüiça %1").arg(id));
        insert->execute();
    }
    auto select = run(QStringLiteral("SELECT id, name FROM t ORDER BY id"));
    ASSERT_EQ(select->columnCount(), 2);
    EXPECT_EQ(select->columnName(1), QStringLiteral("name"));
    ASSERT_TRUE(select->next());
    EXPECT_EQ(select->toInt64(0), 1);
    ASSERT_TRUE(select->next());
    EXPECT_EQ(select->toString(1), QStringLiteral("Lingüiça 2"));
    EXPECT_FALSE(select->next());
    EXPECT_FALSE(select->next()); // stays at its end
}

TEST_F(OdbcBackend, StatementsKeepTheirLoginAliveAfterTheConnectionObjectIsGone)
{
    run(QStringLiteral("CREATE TABLE t (id INTEGER)"));
    auto insert = conn->prepare(QStringLiteral("INSERT INTO t VALUES (?)"));
    auto count = conn->prepare(QStringLiteral("SELECT count(*) FROM t"));
    // Destroys the connection object while two prepared statements remain. Both must still run,
    // and on the same login, since the count has to see the row inserted just before.
    conn.reset();
    insert->bind(0, 1);
    insert->execute();
    count->execute();
    ASSERT_TRUE(count->next());
    EXPECT_EQ(count->toInt64(0), 1);
}

// The host's NUMBER columns are floating-point fields whatever their precision, and its DATE
// columns date-time fields, as on the embedded host database.
TEST(OdbcFieldType, OneRuleMapsTheReportedTypes)
{
    // Plain TEST with a suite name of its own, since GoogleTest does not let TEST and TEST_F share
    // a suite and this needs no login.
    struct Row
    {
        const char *name;
        SQLSMALLINT sqlType;
        FieldType expected;
    };
    const Row rows[] = {
        {"VARCHAR2 is text", SQL_VARCHAR, FieldType::String},
        {"NVARCHAR2 is text", SQL_WVARCHAR, FieldType::String},
        {"CLOB is text", SQL_WLONGVARCHAR, FieldType::String},
        {"SMALLINT is an integer", SQL_SMALLINT, FieldType::Integer},
        {"INTEGER is an integer", SQL_INTEGER, FieldType::Integer},
        {"NUMBER(9) is floating point", SQL_DECIMAL, FieldType::Float},
        {"NUMERIC(1) is floating point", SQL_NUMERIC, FieldType::Float},
        {"BIGINT is wider than an integer field", SQL_BIGINT, FieldType::Float},
        {"DOUBLE is floating point", SQL_DOUBLE, FieldType::Float},
        {"REAL is floating point", SQL_REAL, FieldType::Float},
        {"FLOAT is floating point", SQL_FLOAT, FieldType::Float},
        {"DATE holds a time too", SQL_TYPE_DATE, FieldType::DateTime},
        {"DATE of an ODBC 2 host", SQL_DATE, FieldType::DateTime},
        {"Oracle's DATE comes as a timestamp", SQL_TYPE_TIMESTAMP, FieldType::DateTime},
        {"TIMESTAMP of an ODBC 2 host", SQL_TIMESTAMP, FieldType::DateTime},
        {"TIME is something else", SQL_TYPE_TIME, FieldType::Other},
        {"RAW is something else", SQL_VARBINARY, FieldType::Other},
    };
    // Precision is not passed to fieldType(), so NUMBER(9) and NUMERIC(1) are told apart from
    // integers by the type code alone.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(db::odbc::fieldType(row.sqlType), row.expected);
    }
}

// Numbers and dates are read as the driver writes them: whole numbers stay exact beyond 2^53,
// a national decimal comma is understood, and a date is ISO text or the embedded host
// database's count of days since 1899-12-30.
TEST(OdbcValueText, NumbersAndDatesAsTheDriverWritesThem)
{
    struct Row
    {
        const char *text;
        QVariant number;
        QVariant dateTime;
    };
    // As a day count this is 45351 for the date plus 22:10 as a fraction of a day, 1330 / 1440 =
    // 0.92361...
    const QDateTime tenPast22 = db::calendarDateTime(QDate(2024, 2, 29), QTime(22, 10));
    // An empty dateTime cell means that the date conversion is not checked for that text. 42 days
    // after 1899-12-30 is 10 February 1900. The fraction .9236111111 comes to 79799.999999
    // seconds, a hair under 22:10, so the conversion has to round; cutting off would give
    // 22:09:59.999. Text that is neither a number nor a date, such as "1.234,5" with both
    // separators, comes back unchanged as text.
    const Row rows[] = {
        {"42", qlonglong(42), db::calendarDateTime(QDate(1900, 2, 10))},
        {"9007199254740993", qlonglong(9007199254740993), {}},
        {"-12.5", -12.5, {}},
        {" 9,75 ", 9.75, {}},
        {"45351.9236111111", 45351.9236111111, tenPast22},
        {"2024-02-29 22:10:00", QStringLiteral("2024-02-29 22:10:00"), tenPast22},
        {"2024-02-29 22:10:00.000000", QStringLiteral("2024-02-29 22:10:00.000000"), tenPast22},
        {"1.234,5", QStringLiteral("1.234,5"), QStringLiteral("1.234,5")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        // Blanks around the number are ignored and a lone comma is the decimal sign, so " 9,75 "
        // gives 9.75.
        EXPECT_EQ(db::odbc::numberFromText(row.text), row.number);
        if (row.dateTime.isValid()) {
            EXPECT_EQ(db::odbc::dateTimeFromText(row.text), row.dateTime);
        }
    }
}

// The embedded host database keeps its DATE columns as day counts; through the SQLite driver
// they must read as the same date-times as through the SQLite backend.
TEST_F(OdbcBackend, DayCountsInADateColumnAreDateTimes)
{
    run(QStringLiteral("CREATE TABLE t (d DATE, n NUMERIC, i INTEGER)"));
    // The day count is written as a literal, so SQLite stores a plain number in the DATE column,
    // with no date parameter to convert it first.
    run(QStringLiteral("INSERT INTO t VALUES (45351.9166666667, 9.334, 9007199254740993)"));
    auto select = run(QStringLiteral("SELECT d, n, i FROM t"));
    EXPECT_EQ(select->columnType(0), FieldType::DateTime);
    EXPECT_EQ(select->columnType(1), FieldType::Float);
    ASSERT_TRUE(select->next());
    // .9166666667 of a day is 79200.000003 seconds, which must come out as 22:00 sharp to equal
    // the expected value.
    EXPECT_EQ(select->toDateTime(0), db::calendarDateTime(QDate(2024, 2, 29), QTime(22, 0)));
    EXPECT_EQ(select->toString(0), QStringLiteral("29/02/2024 22:00:00"));
    EXPECT_EQ(select->toDouble(1), 9.334);
    // 2^53 + 1 has no exact double; a detour through one would end in 992 instead of 993.
    EXPECT_EQ(select->toInt64(2), 9007199254740993);
}

TEST_F(OdbcBackend, ColumnTypesFollowWhatTheDriverReports)
{
    struct Row
    {
        const char *column;
        FieldType expected;
    };
    // The SQLite driver reports declared types; NUMERIC and BIGINT come back as DOUBLE and as
    // BIGINT with 19 digits, so both are floating point.
    const Row rows[] = {
        {"c_integer INTEGER", FieldType::Integer},
        {"c_smallint SMALLINT", FieldType::Integer},
        {"c_bigint BIGINT", FieldType::Float},
        {"c_numeric NUMERIC(10,2)", FieldType::Float},
        {"c_double DOUBLE", FieldType::Float},
        {"c_real REAL", FieldType::Float},
        {"c_varchar VARCHAR(10)", FieldType::String},
        {"c_text TEXT", FieldType::String},
        {"c_date DATE", FieldType::DateTime},
        {"c_timestamp TIMESTAMP", FieldType::DateTime},
        {"c_blob BLOB", FieldType::Other},
    };
    // The same strings build the CREATE TABLE and give the expected names, so rows[c] always
    // describes column c of the SELECT.
    QStringList columns;
    for (const Row &row : rows)
        columns << QString::fromLatin1(row.column);
    run(QStringLiteral("CREATE TABLE t (%1)").arg(columns.join(u", ")));
    // The table stays empty: names and types must be known from the declarations, before and
    // without any row.
    auto select = run(QStringLiteral("SELECT * FROM t"));
    ASSERT_EQ(select->columnCount(), int(std::size(rows)));
    for (int c = 0; c < select->columnCount(); ++c) {
        SCOPED_TRACE(rows[c].column);
        // Takes the part before the first blank, so "c_numeric NUMERIC(10,2)" gives "c_numeric".
        EXPECT_EQ(select->columnName(c), columns[c].section(u' ', 0, 0));
        EXPECT_EQ(select->columnType(c), rows[c].expected);
    }
    EXPECT_FALSE(select->next());
}

// One row per parameter kind: written through a '?' into a typed column, found again through
// a '?' holding the same value, and read back.
TEST_F(OdbcBackend, ParametersOfEachTypeRoundTrip)
{
    struct Row
    {
        const char *name;
        const char *column;
        QVariant value;
        FieldType type;
        QVariant readBack;
        QString text;
    };
    const QDateTime withMs(QDate(2024, 3, 15), QTime(10, 11, 12, 345));
    const QDateTime wholeSeconds(QDate(2024, 2, 29), QTime(23, 59, 59));
    // The type belongs to the column and readBack to the value, and they may differ: 12345678901
    // in a BIGINT column has field type Float yet reads back as a whole number. Text output drops
    // milliseconds, and a date at midnight is written without a time.
    const Row rows[] = {
        {"text with accents", "VARCHAR(40)", QStringLiteral("Parafuso ção Ñ"), FieldType::String,
         QStringLiteral("Parafuso ção Ñ"), QStringLiteral("Parafuso ção Ñ")},
        {"empty text is sent as it is", "VARCHAR(40)", QString(""), FieldType::String, QString(""),
         QString()},
        {"int", "INTEGER", 42, FieldType::Integer, qlonglong(42), QStringLiteral("42")},
        {"negative 64-bit integer", "INTEGER", qint64(-5000000000), FieldType::Integer,
         qlonglong(-5000000000), QStringLiteral("-5000000000")},
        {"64-bit integer in a BIGINT column", "BIGINT", qint64(12345678901), FieldType::Float,
         qlonglong(12345678901), QStringLiteral("12345678901")},
        {"whole number above 2^53, not rounded", "BIGINT", qint64(9007199254740993),
         FieldType::Float, qlonglong(9007199254740993), QStringLiteral("9007199254740993")},
        {"double", "DOUBLE", 12.5, FieldType::Float, 12.5, QStringLiteral("12.5")},
        {"negative fraction", "DOUBLE", -1234.5678, FieldType::Float, -1234.5678,
         QStringLiteral("-1234.5678")},
        {"bool as an integer", "INTEGER", true, FieldType::Integer, qlonglong(1),
         QStringLiteral("1")},
        {"date-time with milliseconds", "TIMESTAMP", withMs, FieldType::DateTime, withMs,
         QStringLiteral("15/03/2024 10:11:12")},
        {"date-time in whole seconds", "TIMESTAMP", wholeSeconds, FieldType::DateTime, wholeSeconds,
         QStringLiteral("29/02/2024 23:59:59")},
        {"date", "DATE", QDate(2024, 3, 15), FieldType::DateTime,
         db::calendarDateTime(QDate(2024, 3, 15)), QStringLiteral("15/03/2024")},
    };
    int id = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new table, t1, t2 and so on, because the column type changes with it.
        const QString table = QStringLiteral("t%1").arg(++id);
        run(QStringLiteral("CREATE TABLE %1 (c %2)").arg(table, QLatin1String(row.column)));
        run(QStringLiteral("INSERT INTO %1 (c) VALUES (?)").arg(table), {row.value});
        // The parameter must match what was stored, in form as well as in value. In SQL a
        // comparison with NULL is never true, so empty text sent as NULL would find no row here.
        auto select = run(QStringLiteral("SELECT c FROM %1 WHERE c = ?").arg(table), {row.value});
        EXPECT_EQ(select->columnType(0), row.type);
        ASSERT_TRUE(select->next());
        EXPECT_FALSE(select->isNull(0));
        EXPECT_EQ(select->value(0), row.readBack);
        EXPECT_EQ(select->toString(0), row.text);
        EXPECT_FALSE(select->next());
    }
}

TEST_F(OdbcBackend, NullsReadAsNullInEveryType)
{
    run(QStringLiteral("CREATE TABLE t (s VARCHAR(10), i INTEGER, f DOUBLE, d DATE, "
                       "ts TIMESTAMP, x TEXT)"));
    // A null QVariant, and the empty values of the typed parameters that mean NULL.
    run(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)"),
        {QVariant(), QVariant(), QVariant(), QVariant(QDate()), QVariant(QDateTime()), QVariant()});
    // The bare NULL adds a seventh column that has no declared type at all.
    auto select = run(QStringLiteral("SELECT s, i, f, d, ts, x, NULL FROM t"));
    ASSERT_TRUE(select->next());
    for (int c = 0; c < select->columnCount(); ++c) {
        SCOPED_TRACE(select->columnName(c).toStdString());
        // Only isNull() and an invalid value() tell a null from real data; the typed readers fall
        // back to empty text, zero or an invalid date-time.
        EXPECT_TRUE(select->isNull(c));
        EXPECT_FALSE(select->value(c).isValid());
        EXPECT_EQ(select->toString(c), QString());
        EXPECT_EQ(select->toDouble(c), 0.0);
        EXPECT_EQ(select->toInt64(c), 0);
        EXPECT_FALSE(select->toDateTime(c).isValid());
    }
    // Asks the database itself, so an empty string or a zero date stored in place of NULL would be
    // noticed.
    auto counted = run(QStringLiteral("SELECT count(*) FROM t WHERE s IS NULL AND d IS NULL"));
    ASSERT_TRUE(counted->next());
    EXPECT_EQ(counted->toInt64(0), 1);
}

// Long text is read in pieces of 4,095 UTF-16 units; the rows sit on and around that edge.
TEST_F(OdbcBackend, LongTextComesBackWhole)
{
    struct Row
    {
        const char *name;
        QString text;
    };
    // Letters run from a to z and start over. As 4,095 is not a multiple of 26, a piece lost or
    // read twice shifts the letters after it and the comparison fails.
    auto repeated = [](qsizetype units) {
        QString s;
        for (qsizetype i = 0; i < units; ++i)
            s += QChar(char16_t(u'a' + i % 26));
        return s;
    };
    QString mixed = repeated(20000);
    mixed.replace(100, 3, QStringLiteral("ção"));
    // Units 0 to 4094 form the first piece, so the high surrogate is its last unit and the low one
    // opens the second piece. Decoding each piece by itself would break the character.
    mixed.replace(4094, 2, QStringLiteral("😀")); // a surrogate pair across the first edge
    // Unit 8189 is the last of the second piece, as 2 x 4,095 = 8,190. Each replacement keeps the
    // length at 20,000.
    mixed.replace(8189, 1, QStringLiteral("ê"));
    const Row rows[] = {
        {"exactly one piece", repeated(4095)},
        {"one unit more than a piece", repeated(4096)},
        {"20,000 units with accents and a surrogate pair on an edge", mixed},
    };
    run(QStringLiteral("CREATE TABLE t (id INTEGER, body TEXT)"));
    // The id is the index into rows, and the SELECT orders by it so that both loops go in step.
    for (int i = 0; i < int(std::size(rows)); ++i)
        run(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {i, rows[i].text});
    auto select = run(QStringLiteral("SELECT body, length(body), id FROM t ORDER BY id"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(select->next());
        EXPECT_EQ(select->toString(0).size(), row.text.size());
        // Compared inside EXPECT_TRUE so that a failure does not print both long texts.
        EXPECT_TRUE(select->toString(0) == row.text);
        // SQLite's length() counts characters, not UTF-16 units: the surrogate pair counts once,
        // giving 19,999 for the mixed text of 20,000 units.
        EXPECT_EQ(select->toInt64(1), row.text.toUcs4().size()); // stored as sent
    }

    // Text made by the database, not by a parameter.
    auto made = run(QStringLiteral("SELECT replace(hex(zeroblob(3000)), '00', 'ção')"));
    // hex() turns 3,000 zero bytes into 3,000 pairs "00", each replaced by three letters: 9,000
    // units, which takes more than two pieces.
    ASSERT_TRUE(made->next());
    EXPECT_EQ(made->toString(0), QStringLiteral("ção").repeated(3000));
}

TEST_F(OdbcBackend, ValuesReadInAnyOrderAndMoreThanOnce)
{
    run(QStringLiteral("CREATE TABLE t (a VARCHAR(10), b INTEGER, c TEXT)"));
    run(QStringLiteral("INSERT INTO t VALUES ('um', 2, 'três')"));
    auto select = run(QStringLiteral("SELECT a, b, c FROM t"));
    ASSERT_TRUE(select->next());
    // Starts with the last column and returns to it later. ODBC allows drivers to hand out column
    // data only once and from left to right, so the statement must hide that limit from its
    // reader.
    EXPECT_EQ(select->toString(2), QStringLiteral("três"));
    EXPECT_EQ(select->toString(0), QStringLiteral("um"));
    EXPECT_EQ(select->toString(2), QStringLiteral("três"));
    EXPECT_EQ(select->toInt64(1), 2);
    EXPECT_EQ(select->toDouble(1), 2.0);
    EXPECT_EQ(select->value(0), QVariant(QStringLiteral("um")));
}

// The SQLite driver types an expression by its first row and keeps text wherever it was
// stored; values still convert the way a reader expects.
TEST_F(OdbcBackend, LooselyTypedValuesConvert)
{
    // ORDER BY n puts the whole number first, which makes the column an Integer; the second row
    // then brings 2.5 into it.
    auto select = run(QStringLiteral("SELECT CASE WHEN n = 1 THEN 1 ELSE 2.5 END, "
                                     "'12.5', ' 7 ', 'abc', '2024-03-15 10:11:12', "
                                     "'2024-03-15T10:11:12.250' "
                                     "FROM (SELECT 1 AS n UNION ALL SELECT 2) ORDER BY n"));
    ASSERT_TRUE(select->next());
    EXPECT_EQ(select->columnType(0), FieldType::Integer);
    EXPECT_EQ(select->value(0), QVariant(qlonglong(1)));
    EXPECT_EQ(select->columnType(1), FieldType::String);
    EXPECT_EQ(select->toDouble(1), 12.5);
    // Halves round away from zero here: 12.5 gives 13 and, further down, 2.5 gives 3, where
    // rounding to even would give 12 and 2.
    EXPECT_EQ(select->toInt64(1), 13);
    EXPECT_EQ(select->toInt64(2), 7);
    // Text that is no number reads as zero and raises no error.
    EXPECT_EQ(select->toDouble(3), 0.0);
    EXPECT_EQ(select->toDateTime(4), QDateTime(QDate(2024, 3, 15), QTime(10, 11, 12)));
    EXPECT_EQ(select->toDateTime(5), QDateTime(QDate(2024, 3, 15), QTime(10, 11, 12, 250)));
    ASSERT_TRUE(select->next());
    EXPECT_EQ(select->value(0), QVariant(2.5)); // the fraction survives the integer column
    EXPECT_EQ(select->toString(0), QStringLiteral("2.5"));
    EXPECT_EQ(select->toInt64(0), 3);
}

TEST_F(OdbcBackend, ResetKeepsThePreparedStatementForNewValues)
{
    run(QStringLiteral("CREATE TABLE t (id INTEGER, name VARCHAR(10))"));
    run(QStringLiteral("INSERT INTO t VALUES (1, 'um'), (2, 'dois'), (2, 'outro')"));
    auto select = conn->prepare(QStringLiteral("SELECT name FROM t WHERE id = ? ORDER BY name"));
    // Two rows match id 2, "dois" and "outro" in name order, so one is still pending when reset()
    // is called.
    select->bind(0, 2);
    select->execute();
    ASSERT_TRUE(select->next()); // leaves a row unread
    EXPECT_EQ(select->toString(0), QStringLiteral("dois"));
    select->reset();
    select->bind(0, 1);
    select->execute();
    ASSERT_TRUE(select->next());
    EXPECT_EQ(select->toString(0), QStringLiteral("um"));
    // The value bound before, id 1, still holds for this run.
    select->execute(); // again without a reset: the open cursor is closed first
    ASSERT_TRUE(select->next());
    EXPECT_EQ(select->toString(0), QStringLiteral("um"));
    EXPECT_FALSE(select->next());
    select->reset();
    EXPECT_TRUE(select->isNull(0)); // no row after a reset
}

TEST_F(OdbcBackend, StatementsWithoutAResultSetHaveNoRows)
{
    auto create = run(QStringLiteral("CREATE TABLE t (id INTEGER)"));
    // No columns marks a statement without a result set; next() then answers false instead of
    // failing.
    EXPECT_EQ(create->columnCount(), 0);
    EXPECT_FALSE(create->next());
    // ODBC can report "no data" already at execute when an UPDATE or DELETE touches no row. That
    // must not turn into an error, and the table is empty for both statements.
    auto update = run(QStringLiteral("UPDATE t SET id = 2 WHERE id = 1")); // touches no row
    EXPECT_FALSE(update->next());
    auto remove = run(QStringLiteral("DELETE FROM t"));
    EXPECT_FALSE(remove->next());
}

TEST_F(OdbcBackend, ErrorsCarryTheDriversTextAndState)
{
    struct Row
    {
        const char *name;
        QString sql;
        QString text;
    };
    run(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY)"));
    // The row that the last case collides with.
    run(QStringLiteral("INSERT INTO t VALUES (1)"));
    const Row rows[] = {
        {"syntax error", QStringLiteral("SELEC 1"), QStringLiteral("near \"SELEC\": syntax error")},
        {"unknown table named with accents", QStringLiteral("SELECT * FROM tabela_ção"),
         QStringLiteral("no such table: tabela_ção")},
        {"constraint broken at execute", QStringLiteral("INSERT INTO t VALUES (1)"),
         QStringLiteral("UNIQUE constraint failed: t.id")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const db::DatabaseError error = failure(row.sql);
        EXPECT_TRUE(error.message().contains(row.text)) << error.message().toStdString();
        // Only the length is checked, as an SQLSTATE has five characters; the message is matched
        // by a part of it, since drivers put prefixes around their text.
        EXPECT_EQ(error.sqlState().size(), 5);
        EXPECT_NE(error.nativeCode(), 0);
        // what() must carry UTF-8, which fromStdString() expects; the table name with accents
        // would come out garbled otherwise.
        EXPECT_EQ(QString::fromStdString(error.what()), error.message());
    }
    auto after = run(QStringLiteral("SELECT count(*) FROM t")); // the connection still works
    ASSERT_TRUE(after->next());
    // Still one row: the refused insert left nothing behind.
    EXPECT_EQ(after->toInt64(0), 1);
}

TEST(OdbcLogin, FailuresCarryTheDriverManagersOrDriversText)
{
    struct Row
    {
        const char *name;
        QString connectionString;
        QString text;
        QString sqlState;
    };
    // A row with no sqlState has just its message checked.
    const Row rows[] = {
        {"unknown driver",
         QStringLiteral("DRIVER={NoSuchDriver};Database=/tmp/x.db;"),
         QStringLiteral("Can't open lib 'NoSuchDriver'"),
         {}},
        {"file in a missing folder",
         QStringLiteral("DRIVER={SumarioSQLite3};Database=/no/such/folder/x.db;"),
         QStringLiteral("connect failed"), QStringLiteral("HY000")},
        {"no connection string at all", QString(), QStringLiteral("Data source name not found"),
         QStringLiteral("IM002")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        try {
            db::odbc::connect(row.connectionString);
            ADD_FAILURE() << "connected";
        } catch (const db::DatabaseError &e) {
            EXPECT_TRUE(e.message().contains(row.text)) << e.message().toStdString();
            if (!row.sqlState.isEmpty()) {
                EXPECT_EQ(e.sqlState(), row.sqlState);
            }
        }
    }
}

} // namespace

// Asked for a block, a statement of numbers and dates fetches arrays of rows, and reads what it
// reads row by row: numbers beyond a double, fractions, dates and nulls, in runs that end inside
// an array, on its edge or with no row, again with other bindings, and when the block changes
// between runs. A statement with text stays row by row: SQLite keeps a text longer than its
// column says, which an array would cut.
TEST_F(OdbcBackend, ArraysOfRowsReadAsRowByRow)
{
    run(QStringLiteral("CREATE TABLE t (id INTEGER, big NUMERIC, amount DOUBLE, at TIMESTAMP,"
                       " name VARCHAR(8))"));
    auto insert = conn->prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?)"));
    for (int id = 1; id <= 50; ++id) {
        // Gives null for each id divisible by "every": big is null at 7, 14 and so on, amount at
        // 5, 10, and at on 3, 6. Nulls thus fall on different rows in each column, and row 35 has
        // two of them.
        const auto orNull = [id](int every, const QVariant &value) {
            return id % every ? value : QVariant();
        };
        insert->bind(0, id);
        // Between 2^53 and 2^54 a double holds only even numbers. Even ids give odd values here,
        // such as 9007199254740995 for id 2, which a double would round.
        insert->bind(1, orNull(7, qlonglong(9007199254740993) + id));
        insert->bind(2, orNull(5, id * 0.25 - 3));
        insert->bind(3, orNull(3, db::calendarDateTime(QDate(2024, 2, 29), QTime(22, id % 60))));
        // Nineteen characters or more in a VARCHAR(8) column, so a buffer sized by the declared
        // length would be too small.
        insert->bind(4, QStringLiteral("Lingüiça defumada %1").arg(id));
        insert->execute();
    }
    const QString sql = QStringLiteral("SELECT %1 FROM t WHERE id <= ? ORDER BY id");
    // Prepares afresh, sets the block before executing, collects the rows as variants and reports
    // how many rows one fetch can hold. That number comes from the concrete OdbcStatement, hence
    // the cast, which holds because this fixture's connection is an ODBC one.
    const auto readAll = [&](const QString &columns, long blockBytes, int upTo,
                             SQLULEN *rowsPerFetch) {
        auto select = conn->prepare(sql.arg(columns));
        select->setFetchBlockBytes(blockBytes);
        select->bind(0, upTo);
        select->execute();
        std::vector<QVariantList> rows;
        while (select->next()) {
            QVariantList row;
            for (int c = 0; c < select->columnCount(); ++c)
                row << select->value(c);
            rows.push_back(row);
        }
        // Asking again after the end must not restart or read on into the array.
        EXPECT_FALSE(select->next());
        *rowsPerFetch = static_cast<db::odbc::OdbcStatement &>(*select).rowsPerFetch();
        return rows;
    };
    const QString numbers = QStringLiteral("id, big, amount, at");
    // With arrays of 8 rows, 7 ends inside the first, 8 on its edge and 9 one row into the second;
    // 50 fills six arrays and leaves two rows, and 0 gives none.
    for (int upTo : {0, 1, 7, 8, 9, 50}) {
        SCOPED_TRACE(upTo);
        SQLULEN rowsPerFetch = 0;
        // A block of 0 bytes means row by row; this result is the reference for the array runs
        // below.
        const auto expected = readAll(numbers, 0, upTo, &rowsPerFetch);
        ASSERT_EQ(expected.size(), size_t(upTo));
        EXPECT_EQ(rowsPerFetch, 1u);
        // Smaller than a row; 8 rows to an array of 32 bytes a row; every row in one.
        for (long block : {8L, 256L, 1L << 20}) {
            SCOPED_TRACE(block);
            EXPECT_EQ(readAll(numbers, block, upTo, &rowsPerFetch), expected);
            // 256 / 32 gives 8 rows and 1,048,576 / 32 gives 32,768. This is the capacity of the
            // array, so it stays the same even when upTo is 0 and no row arrives.
            EXPECT_EQ(rowsPerFetch, block == 8 ? 1u : SQLULEN(block / 32));
        }
        // The star adds the name column, and one text column is enough to bring the whole
        // statement back to single rows despite the large block.
        const auto withText = readAll(QStringLiteral("*"), 1L << 20, upTo, &rowsPerFetch);
        EXPECT_EQ(rowsPerFetch, 1u);
        ASSERT_EQ(withText.size(), size_t(upTo));
        // back() on an empty vector is undefined, so the run without rows is skipped.
        if (upTo > 0) {
            EXPECT_EQ(withText.back().back(), QStringLiteral("Lingüiça defumada %1").arg(upTo));
        }
    }
    // One statement, its block changed between runs, and a run left in the middle of an array.
    auto select = conn->prepare(sql.arg(QStringLiteral("id")));
    // Goes from arrays to single rows, back to arrays and on to a larger block, so buffers set up
    // for one run must not linger into the next.
    for (long block : {64L, 0L, 64L, 1L << 16}) {
        SCOPED_TRACE(block);
        select->setFetchBlockBytes(block);
        for (int upTo : {50, 3}) {
            select->bind(0, upTo);
            select->execute();
            // Stops after five of 50 rows, then runs again for three without reset() and without
            // reading to the end. A row left over from the earlier array would show up as 6 where
            // 1 is expected.
            for (int id = 1; id <= 5 && id <= upTo; ++id) {
                ASSERT_TRUE(select->next());
                EXPECT_EQ(select->toInt64(0), id);
            }
        }
    }
}
