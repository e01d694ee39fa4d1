#include "db/Query.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/sqlite/SqliteBackend.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A host-side sqlite3 handle on a small file, as the host would hold it.
class HostHandle
{
public:
    HostHandle()
    {
        path = testsupport::tempDir() + QStringLiteral("/host.db");
        sqlite3_open(path.toUtf8().constData(), &db);
        exec("CREATE TABLE ITEM(ID INTEGER, NOME VARCHAR2(40), PESO NUMBER, DATA DATE)");
        exec("INSERT INTO ITEM VALUES (1, 'Picanha', 12.5, 46371.5), (2, 'Cupim', NULL, NULL),"
             " (3, 'Acém', 30, 46372)");
    }
    ~HostHandle() { sqlite3_close(db); }
    void exec(const char *sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), 0); }
    int preparedStatements() const
    {
        int n = 0;
        for (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
            ++n;
        return n;
    }

    QString path;
    sqlite3 *db = nullptr;
};

class QueryTest : public ::testing::Test
{
protected:
    HostHandle host;
    db::Database database{QStringLiteral("Data_Base"), db::BackendKind::Sqlite};
    void SetUp() override { database.attach(host.db); }
};

TEST_F(QueryTest, CursorFieldsAndTypes)
{
    db::Query q(QStringLiteral("data_base")); // names compare without regard to case
    q.sql().add(QStringLiteral("SELECT ID, NOME, PESO, DATA FROM ITEM"));
    q.sql().add(QStringLiteral("ORDER BY ID"));
    q.open();
    ASSERT_TRUE(q.active());
    EXPECT_FALSE(q.isEmpty());
    EXPECT_EQ(q.fieldNames(), (QStringList{"ID", "NOME", "PESO", "DATA"}));
    EXPECT_EQ(q.fieldByName("id").dataType(), db::FieldType::Integer);
    EXPECT_EQ(q.fieldByName("Nome").dataType(), db::FieldType::String);
    EXPECT_EQ(q.fieldByName("PESO").dataType(), db::FieldType::Float);
    EXPECT_EQ(q.fieldByName("DATA").dataType(), db::FieldType::DateTime);
    EXPECT_EQ(q.fieldByName("DATA").displayLabel(), QStringLiteral("DATA"));

    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Picanha"));
    EXPECT_DOUBLE_EQ(q.fieldByName("PESO").asFloat(), 12.5);
    EXPECT_EQ(q.fieldByName("DATA").asDateTime(), QDateTime(QDate(2026, 12, 15), QTime(12, 0)));
    q.next();
    EXPECT_TRUE(q.fieldByName("PESO").isNull());
    EXPECT_FALSE(q.fieldByName("PESO").asVariant().isValid());
    EXPECT_EQ(q.fieldByName("PESO").asString(), QString());
    EXPECT_EQ(q.fieldByName("PESO").asFloat(), 0.0);
    q.next();
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Acém"));
    EXPECT_EQ(q.fieldByName("PESO").asInteger(), 30);
    EXPECT_EQ(q.recordNo(), 3);
    q.next();
    EXPECT_TRUE(q.eof());

    q.first(); // runs again from the start
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 1);
    EXPECT_THROW(q.fieldByName("NOPE"), db::DatabaseError);
}

TEST_F(QueryTest, EveryOccurrenceOfANameCarriesItsValue)
{
    db::Query q;
    q.sql().setText(QStringLiteral("SELECT COUNT(*) N FROM ITEM\n"
                                   "WHERE (ID = :id OR :ID = -1) AND NOME <> ':id' AND ID <> :1"));
    EXPECT_EQ(q.paramCount(), 2);
    q.paramByName(QStringLiteral("Id")).setAsInteger(-1);
    q.paramByName(QStringLiteral("1")).setAsInteger(3);
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 2);
    q.close();
    q.paramByName(QStringLiteral("ID")).setAsFloat(1);
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 1);
    EXPECT_THROW(q.paramByName(QStringLiteral("missing")), db::DatabaseError);
}

TEST_F(QueryTest, BindsEachValueType)
{
    db::Query q;
    q.sql().add(QStringLiteral("SELECT :t T, :i I, :f F, :d D, :n N, :e E"));
    q.paramByName("t").setAsString(QStringLiteral("ção"));
    q.paramByName("i").setAsInteger(7);
    q.paramByName("f").setAsFloat(2.25);
    q.paramByName("d").setAsDateTime(QDateTime(QDate(2024, 3, 15), QTime(6, 30)));
    q.paramByName("n").clear();
    q.paramByName("e").setAsString(QString()); // the host's database has no empty strings
    q.open();
    EXPECT_EQ(q.fieldByName("T").asString(), QStringLiteral("ção"));
    EXPECT_EQ(q.fieldByName("I").asInteger(), 7);
    EXPECT_DOUBLE_EQ(q.fieldByName("F").asFloat(), 2.25);
    EXPECT_EQ(q.fieldByName("D").asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(6, 30)));
    EXPECT_TRUE(q.fieldByName("N").isNull());
    EXPECT_TRUE(q.fieldByName("E").isNull());
}

TEST_F(QueryTest, ReopeningTheSameTextReusesThePreparedStatement)
{
    db::Query q;
    q.sql().add(QStringLiteral("SELECT NOME FROM ITEM WHERE ID = :id"));
    q.paramByName("id").setAsInteger(1);
    q.open();
    const int prepared = host.preparedStatements();
    for (int id : {3, 2, 1, 3}) {
        q.close();
        q.paramByName("id").setAsInteger(id);
        q.open();
        EXPECT_EQ(host.preparedStatements(), prepared);
    }
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Acém"));

    // A changed text is parsed again and keeps the values of names that remain.
    q.sql().set(0, QStringLiteral("SELECT NOME || '!' AS X FROM ITEM WHERE ID = :ID"));
    q.open();
    EXPECT_EQ(q.fieldByName("X").asString(), QStringLiteral("Acém!"));
}

TEST_F(QueryTest, EmptyResultAndExecSql)
{
    db::Query q;
    q.sql().add(QStringLiteral("SELECT * FROM ITEM WHERE ID < 0"));
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.fieldCount(), 4);

    db::Query del;
    del.sql().add(QStringLiteral("DELETE FROM ITEM WHERE ID = :id"));
    del.paramByName("id").setAsInteger(2);
    del.execSql();
    EXPECT_FALSE(del.active());
    q.close();
    q.sql().set(0, QStringLiteral("SELECT COUNT(*) C FROM ITEM"));
    q.open();
    EXPECT_EQ(q.fieldByName("C").asInteger(), 2);
}

TEST_F(QueryTest, FailuresCarryTheDatabaseTextAndTheStatement)
{
    db::Query q;
    q.sql().add(QStringLiteral("SELECT NOPE FROM ITEM"));
    try {
        q.open();
        FAIL() << "no error";
    } catch (const db::DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NOPE"))) << e.message().toStdString();
        EXPECT_EQ(e.statement(), QStringLiteral("SELECT NOPE FROM ITEM"));
    }
    EXPECT_FALSE(q.active());

    db::Query unknown(QStringLiteral("Other_Base"));
    unknown.sql().add(QStringLiteral("SELECT 1"));
    EXPECT_THROW(unknown.open(), db::DatabaseError);
}

TEST_F(QueryTest, AfterOpenSeesTheRows)
{
    db::Query q;
    q.sql().add(QStringLiteral("SELECT ROWID, NOME FROM ITEM"));
    q.afterOpen = [](db::Query &self) { self.fieldByName("ROWID").setVisible(false); };
    q.open();
    EXPECT_FALSE(q.field(0).visible());
    EXPECT_TRUE(q.field(1).visible());
}

} // namespace

namespace {
TEST_F(QueryTest, OnlyOneStatementPerText)
{
    db::Query q;
    q.sql().add(QStringLiteral("DELETE FROM ITEM WHERE ID = 1; DELETE FROM ITEM"));
    EXPECT_THROW(q.execSql(), db::DatabaseError);
    q.sql().clear();
    q.sql().add(QStringLiteral("SELECT COUNT(*) C FROM ITEM; /* trailing note */"));
    q.open();
    EXPECT_EQ(q.fieldByName("C").asInteger(), 3);
}
} // namespace
