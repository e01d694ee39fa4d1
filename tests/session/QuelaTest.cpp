/*
 * Checks the lookup functions of the session layer against a small host database. The fixture
 * inserts its rows through the host's own handle and then attaches a connection named Data_Base to
 * that handle, so the functions, which take no connection argument, work on exactly these rows.
 * One test runs without the fixture, to show which calls need no database. The last one swaps the
 * attached handle for a path that cannot be opened.
 */
#include "HostFixture.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "hostdb/OracleDialect.h"
#include "session/U_QUELA.h"

#include <gtest/gtest.h>

using namespace session;
using hostfixture::HostDatabase;

namespace {

class QuelaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A double underscore here stands where the callers write a dot: QUELA_VEN.TABELA_PRECO
        // reads QUELA_VEN__TABELA_PRECO. Table number 2 is cancelled and number 3 exists twice,
        // for the condition and first-row cases.
        host.exec(QStringLiteral(
            "INSERT INTO QUELA_FIS__EMPRESA VALUES (3, 'Café União'), (4, NULL),"
            " (5, 'frigorífico sul ltda');"
            "INSERT INTO QUELA_VEN__TABELA_PRECO VALUES (10, 1, 'Tabela Varejo', 0),"
            " (11, 2, 'Tabela Antiga', 1), (12, 3, 'Atacado A', 0), (13, 3, 'Atacado B', 0);"));
        database.attach(host.handle());
    }

    // Declared before the connection and so destroyed after it: the attached handle outlives the
    // connection that uses it.
    HostDatabase host;
    hostdb::HostConnection database{QStringLiteral("Data_Base")};
};

TEST(QuelaWithoutDatabase, AllCompaniesForCodesUpToZeroWithoutAnyStatement)
{
    // Guards the premise of the test: with a connection of that name left over, the calls could
    // succeed by querying it.
    ASSERT_EQ(db::Database::find(u"Data_Base"), nullptr); // a statement would fail here
    for (double code : {0.0, -1.0, -0.5})
        EXPECT_EQ(BuscaNomeEmpresa(code), QStringLiteral("<Todas>")) << code;
}

TEST_F(QuelaTest, CompanyNameChangesOnlyAToZ)
{
    // Only plain a to z change case, so é and ã stay small. A null QString equals an empty one, so
    // the last three rows accept either. Code 3.5 would find company 3 if it were truncated.
    const struct
    {
        const char *name;
        double code;
        QString expected;
    } rows[] = {
        {"accented letters stay as stored", 3, QStringLiteral("CAFé UNIãO")},
        {"lower case name", 5, QStringLiteral("FRIGORíFICO SUL LTDA")},
        {"null name is empty", 4, QString()},
        {"unknown company is empty", 99, QString()},
        {"fraction of an existing code matches nothing", 3.5, QString()},
    };
    for (const auto &row : rows)
        EXPECT_EQ(BuscaNomeEmpresa(row.code), row.expected) << row.name;
}

TEST_F(QuelaTest, FieldValueByKey)
{
    const QString cancelled = QStringLiteral("CANCELADO = 0");
    // AND binds tighter than OR, so without the parentheses "CANCELADO = 1 OR 1 = 1" would be true
    // for every row and key 3 could return Tabela Varejo.
    const struct
    {
        const char *name;
        QString column;
        QString condition;
        QVariant key;
        QVariant expected;
    } rows[] = {
        {"active table", "DESCRICAO", cancelled, 1, QStringLiteral("Tabela Varejo")},
        {"condition excludes the cancelled table", "DESCRICAO", cancelled, 2, QVariant()},
        {"no condition finds it", "DESCRICAO", QString(), 2, QStringLiteral("Tabela Antiga")},
        {"several rows give the first", "DESCRICAO", QString(), 3, QStringLiteral("Atacado A")},
        {"condition stays in parentheses", "DESCRICAO", "CANCELADO = 1 OR 1 = 1", 3,
         QStringLiteral("Atacado A")},
        {"key typed as text", "DESCRICAO", cancelled, QStringLiteral("1"),
         QStringLiteral("Tabela Varejo")},
        {"key as a whole double", "DESCRICAO", cancelled, 1.0, QStringLiteral("Tabela Varejo")},
        {"null key matches nothing", "DESCRICAO", QString(), QVariant(), QVariant()},
        {"unknown key", "DESCRICAO", QString(), 99, QVariant()},
        {"numeric column", "SEQUENCIAL_TABELA_PRECO", cancelled, 1, 10},
    };
    for (const auto &row : rows) {
        const QVariant value =
            BuscaValorCampo(QStringLiteral("QUELA_VEN.TABELA_PRECO"), row.column,
                            QStringLiteral("NUMERO_TABELA"), row.condition, row.key);
        // Null is compared first and the value as text, so the column may come back in any numeric
        // type.
        EXPECT_EQ(value.isNull(), row.expected.isNull()) << row.name;
        if (!row.expected.isNull()) {
            EXPECT_EQ(value.toString(), row.expected.toString()) << row.name;
        }
    }
}

// The statement text shows in the error the caller receives.
TEST_F(QuelaTest, FieldValueStatementHasTheConditionOnItsOwnLine)
{
    // Returns the statement carried by the error. If nothing is thrown, the text "no error" makes
    // the comparison fail readably.
    const auto statementOf = [](const QString &column, const QString &condition) {
        try {
            BuscaValorCampo(QStringLiteral("QUELA_VEN.TABELA_PRECO"), column,
                            QStringLiteral("NUMERO_TABELA"), condition, 1);
        } catch (const db::DatabaseError &e) {
            return e.statement();
        }
        return QStringLiteral("no error");
    };
    EXPECT_EQ(statementOf(QStringLiteral("NO_SUCH_COLUMN"), QString()),
              QStringLiteral("SELECT NO_SUCH_COLUMN FROM QUELA_VEN.TABELA_PRECO"
                             " WHERE NUMERO_TABELA = :1"));
    EXPECT_EQ(statementOf(QStringLiteral("DESCRICAO"), QStringLiteral("NO_SUCH_COLUMN = 0")),
              QStringLiteral("SELECT DESCRICAO FROM QUELA_VEN.TABELA_PRECO"
                             " WHERE NUMERO_TABELA = :1\nAND (NO_SUCH_COLUMN = 0)"));
}

TEST_F(QuelaTest, CurrentCompanyIsAnIntegerAndZeroWhenNoneIsSet)
{
    QVariant empresa = EmpresaAtual();
    // The type is checked separately because toInt() would also convert a double.
    EXPECT_EQ(empresa.typeId(), QMetaType::Int);
    EXPECT_EQ(empresa.toInt(), 0);

    db::Query set;
    set.sql().add(QStringLiteral("BEGIN QUELA.PKG_QUELA.SET_EMPRESA(:empresa); END;"));
    set.paramByName(QStringLiteral("empresa")).setAsFloat(7);
    set.execSql();
    empresa = EmpresaAtual();
    EXPECT_EQ(empresa.typeId(), QMetaType::Int);
    EXPECT_EQ(empresa.toInt(), 7);
}

TEST_F(QuelaTest, ServerClockInWholeSeconds)
{
    // The server time has no milliseconds, so it can lie up to 999 ms before the local clock:
    // 10:00:00.900 becomes 10:00:00.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime server = DataHoraServidor();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    ASSERT_TRUE(server.isValid());
    EXPECT_LE(before, server);
    EXPECT_LE(server, after);
    EXPECT_EQ(server.time().msec(), 0);
}

TEST_F(QuelaTest, DatabaseErrorsReachTheCaller)
{
    // The open handle has to go first, otherwise the new path would not be used. Each function
    // must then throw, not return an empty name, zero or an invalid time.
    database.close();
    database.params = QStringList{QStringLiteral("SERVER NAME=/no/such/host.db")};
    EXPECT_THROW(BuscaNomeEmpresa(3), db::DatabaseError);
    EXPECT_THROW(EmpresaAtual(), db::DatabaseError);
    EXPECT_THROW(DataHoraServidor(), db::DatabaseError);
}

} // namespace
