/*
 * Exercises the SQL functions and the table function that installHostObjects adds to a SQLite
 * connection, calling them by their embedded names, where schema, package and routine are joined
 * by double underscores. Each fixture test starts with a schema file and one connection that
 * already has the objects; rows are planted with plain SQL, a routine is called through SELECT,
 * and its result, its error text or the rows it left are compared. Session state such as the
 * company belongs to a connection, so several tests open a second one on the same file. The last
 * test leaves the fixture aside and checks the page settings of connections opened through the db
 * layer.
 */
#include "hostdb/HostObjects.h"
#include "HostFixture.h"
#include "RawDb.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "db/DbTypes.h"
#include "db/Query.h"
#include "hostdb/HostSchema.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Dates are stored in these tables as a count of days with the time as the fraction, so 14:00 adds
// 14/24 to the day.
double day(int y, int m, int d, int h = 0, int min = 0)
{
    return db::dateTimeToDays(QDateTime(QDate(y, m, d), QTime(h, min)));
}

// Seventeen significant digits bring a double back unchanged from its text. With fewer, a date
// pasted into SQL could land just before or after the stored instant it must equal.
QString num(double v)
{
    return QString::number(v, 'g', 17);
}

// The host objects called by their embedded names, without the dialect translation.
class HostObjectsTest : public ::testing::Test
{
protected:
    // Runs after the members are built, so the connection is already open when the objects are
    // added to it.
    void SetUp() override { hostdb::installHostObjects(db.handle()); }

    // Must stay declared above db, which is initialised from it: members are built in declaration
    // order.
    QString path = newSchemaFile();
    RawDb db{path};
};

TEST_F(HostObjectsTest, SessionCompanyIsPerConnectionAndSurvivesReinstall)
{
    // A session that has set no company reads 0, not NULL.
    EXPECT_EQ(db.value("SELECT QUELA__PKG_QUELA__GET_EMPRESA()"), QVariant(0LL));
    db.value("SELECT QUELA__PKG_QUELA__SET_EMPRESA(5.0)");
    EXPECT_EQ(db.value("SELECT QUELA__PKG_QUELA__GET_EMPRESA()"), QVariant(5LL));

    hostdb::installHostObjects(db.handle()); // again: nothing is reset
    EXPECT_EQ(db.value("SELECT QUELA__PKG_QUELA__GET_EMPRESA()"), QVariant(5LL));

    // Same file, different connection: it reads 0 while the first one holds 5, so the company is
    // not kept in the file. Setting 7 here must leave that 5 alone.
    RawDb other(path);
    hostdb::installHostObjects(other.handle());
    EXPECT_EQ(other.value("SELECT QUELA__PKG_QUELA__GET_EMPRESA()"), QVariant(0LL));
    other.value("SELECT QUELA__PKG_QUELA__SET_EMPRESA('7')"); // a string converts as a number
    EXPECT_EQ(other.value("SELECT QUELA__PKG_QUELA__GET_EMPRESA()"), QVariant(7LL));
    EXPECT_EQ(db.value("SELECT QUELA__PKG_QUELA__GET_EMPRESA()"), QVariant(5LL));

    // The value is kept as a number without rounding to an integer, and NULL brings back the
    // starting 0.
    db.value("SELECT QUELA__PKG_QUELA__SET_EMPRESA(2.5)");
    EXPECT_EQ(db.value("SELECT QUELA__PKG_QUELA__GET_EMPRESA()"), QVariant(2.5));
    db.value("SELECT QUELA__PKG_QUELA__SET_EMPRESA(NULL)");
    EXPECT_EQ(db.value("SELECT QUELA__PKG_QUELA__GET_EMPRESA()"), QVariant(0LL));
    // Text that is no number raises the conversion error, unlike the '7' accepted above.
    EXPECT_EQ(db.error("SELECT QUELA__PKG_QUELA__SET_EMPRESA('abc')"),
              "ORA-06502: PL/SQL: numeric or value error: character to number conversion error");
    // The call has to succeed, but there is no result to use: it gives NULL.
    EXPECT_TRUE(db.value("SELECT QUELA__SET_NLS_PARAMETERS()").isNull());
}

TEST_F(HostObjectsTest, SessionUserDefaultsToTheStoredOneUntilALoginNamesAnother)
{
    EXPECT_EQ(db.value("SELECT USER()"), QVariant(QStringLiteral("QUELA")));
    hostdb::setSessionUser(db.handle(), QStringLiteral("MARIA"));
    EXPECT_EQ(db.value("SELECT USER()"), QVariant(QStringLiteral("MARIA")));
    // An empty name drops the login's user, and the stored one shows again.
    hostdb::setSessionUser(db.handle(), QString());
    EXPECT_EQ(db.value("SELECT USER()"), QVariant(QStringLiteral("QUELA")));

    // The default comes from a row of the configuration table, so a connection set up after the
    // change reports the new name.
    db.exec("UPDATE QUELA__HOSTDB_CONFIG SET VALUE = 'ESTOQUE' WHERE NAME = 'SESSION_USER'");
    RawDb other(path);
    hostdb::installHostObjects(other.handle());
    EXPECT_EQ(other.value("SELECT USER()"), QVariant(QStringLiteral("ESTOQUE")));
}

TEST_F(HostObjectsTest, RoleNeedsThePasswordTheDatabaseWasCreatedWith)
{
    // The role name matches in either case, while the password must match exactly: 'Segredo' is
    // refused below. An empty and a NULL password get the same error as a wrong one.
    EXPECT_TRUE(db.error("SELECT ORA_SET_ROLE('QUELA_USER', 'segredo')").isEmpty());
    EXPECT_TRUE(db.error("SELECT ORA_SET_ROLE('quela_user', 'segredo')").isEmpty());
    const QString invalid =
        QStringLiteral("ORA-01979: missing or invalid password for role 'QUELA_USER'");
    EXPECT_EQ(db.error("SELECT ORA_SET_ROLE('QUELA_USER', 'Segredo')"), invalid);
    EXPECT_EQ(db.error("SELECT ORA_SET_ROLE('QUELA_USER', '')"), invalid);
    EXPECT_EQ(db.error("SELECT ORA_SET_ROLE('QUELA_USER', NULL)"), invalid);
    // An unknown role is reported as such even when the password is the right one for QUELA_USER.
    EXPECT_EQ(db.error("SELECT ORA_SET_ROLE('DBA', 'segredo')"),
              "ORA-01924: role 'DBA' not granted or does not exist");

    // Only a salted hash is kept.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM QUELA__HOSTDB_CONFIG WHERE VALUE LIKE '%segredo%'"),
              QVariant(0LL));

    // A database that keeps no password accepts none.
    RawDb bare(testsupport::tempDir() + QStringLiteral("/bare.db"));
    // This database has no configuration table to read a password from. The call must still end in
    // the usual password error and not in one about a missing table.
    hostdb::installHostObjects(bare.handle());
    EXPECT_EQ(bare.error("SELECT ORA_SET_ROLE('QUELA_USER', 'segredo')"), invalid);
}

// One error text as the host would pass it and the message expected back, both in UTF-8.
struct MessageCase
{
    const char *name;
    const char *raw;
    const char *shown;
};

TEST_F(HostObjectsTest, MensagemErroLooksUpTheFirstOracleCode)
{
    // Two codes with a message, one of them in the application range, and one whose message is
    // NULL, which is used at the end of the test.
    db.exec("INSERT INTO QUELA__ERRO_MENSAGEM VALUES ('ORA-00001', 'Registro já cadastrado!'),"
            " ('ORA-20100', 'Inventário já finalizado!'), ('ORA-02292', NULL)");
    // The first code, ORA- and five digits, decides. A stored message wins; failing that, a code
    // from 20000 to 20999 gives the rest of its line without the leading space, so "ORA-20001:
    // Estoque negativo..." loses both its prefix and the ORA-06512 line below it. Everything else
    // comes back unchanged: 20999 still yields its text "fim", while 21000 keeps its code.
    const MessageCase cases[] = {
        {"mapped code", "ORA-00001: unique constraint (QUELA.PK) violated",
         "Registro já cadastrado!"},
        {"mapped code after other text",
         "Erro ao gravar\nORA-00001: unique constraint violated\nORA-06512: at line 3",
         "Registro já cadastrado!"},
        {"mapped application code wins over its text", "ORA-20100: texto do pacote",
         "Inventário já finalizado!"},
        {"unmapped application code gives the rest of its line",
         "ORA-20001: Estoque negativo para o produto 12\nORA-06512: at \"QUELA_PCP.PKG\", line 7",
         "Estoque negativo para o produto 12"},
        {"unmapped application code at the upper bound", "ORA-20999:fim", "fim"},
        {"unmapped application code without text", "ORA-20002:", ""},
        {"only the first code counts", "ORA-20005: Sem saldo\nORA-00001: unique", "Sem saldo"},
        {"unmapped system code stays", "ORA-01403: no data found", "ORA-01403: no data found"},
        {"just outside the application range", "ORA-21000: x", "ORA-21000: x"},
        {"no code at all", "Access violation at address 0040", "Access violation at address 0040"},
        {"four digits are no code", "ORA-2000: x", "ORA-2000: x"},
        {"empty text", "", ""},
    };
    for (const MessageCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString expected = QString::fromUtf8(c.shown);
        // The text is bound and not pasted into the SQL, so its quotes and line breaks need no
        // escaping. SQLITE_STATIC makes SQLite use the pointer without a copy, which holds because
        // the cases are string literals that outlive the statement.
        sqlite3_stmt *stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.handle(), "SELECT QUELA__PKG_ERRO__MENSAGEM_ERRO(?1)", -1,
                                     &stmt, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(stmt, 1, c.raw, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW) << sqlite3_errmsg(db.handle());
        // The column's pointer is valid only until the statement moves on or is finalized, so it
        // is turned into a QString first. A NULL result would also become an empty string here,
        // which is why the NULL cases are checked separately with isNull.
        EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                  expected);
        // A statement left prepared would keep sqlite3_close from closing the connection.
        sqlite3_finalize(stmt);
    }
    // NULL goes in and NULL comes out. A code that has a row with a NULL message also gives NULL,
    // and does not fall back to the raw text.
    EXPECT_TRUE(db.value("SELECT QUELA__PKG_ERRO__MENSAGEM_ERRO(NULL)").isNull());
    EXPECT_TRUE(db.value("SELECT QUELA__PKG_ERRO__MENSAGEM_ERRO('ORA-02292: x')").isNull());
}

// A message in the session's language, as the host's login set NLS_LANGUAGE; Portuguese without
// one, for a language without the message, and for a database made before the translations.
TEST_F(HostObjectsTest, MensagemErroSpeaksTheSessionsLanguage)
{
    // The translations are keyed by code and language number: 2 holds the Spanish text and 3 the
    // English one. ORA-00001 is left without any, to test the fallback.
    db.exec(
        "INSERT INTO QUELA__ERRO_MENSAGEM VALUES ('ORA-00054', 'Em uso.'), ('ORA-00001', 'Já.');"
        "INSERT INTO QUELA__ERRO_MENSAGEM_IDIOMA VALUES ('ORA-00054', 2, 'En uso.'),"
        " ('ORA-00054', 3, 'In use.')");
    const QString locked = QStringLiteral("SELECT QUELA__PKG_ERRO__MENSAGEM_ERRO('ORA-00054: x')");
    const QString unique = QStringLiteral("SELECT QUELA__PKG_ERRO__MENSAGEM_ERRO('ORA-00001: x')");
    EXPECT_EQ(db.value(locked).toString(), QStringLiteral("Em uso."));
    // Up to here the table did not exist, which is the case of a session without a language. As a
    // temporary table it belongs to this connection alone.
    db.exec("CREATE TEMP TABLE NLS_SESSION_PARAMETERS (PARAMETER, VALUE)");
    const struct
    {
        const char *language;
        const char *shown;
    } cases[] = {{"LATIN AMERICAN SPANISH", "En uso."},
                 {"spanish", "En uso."},
                 {"AMERICAN", "In use."},
                 {"ENGLISH", "In use."},
                 {"BRAZILIAN PORTUGUESE", "Em uso."},
                 {"GERMAN", "Em uso."}};
    // The old row is deleted in each round, so exactly one language is in force. Both the long and
    // the short names must be recognised, in either case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        db.exec(QStringLiteral("DELETE FROM NLS_SESSION_PARAMETERS;"
                               "INSERT INTO NLS_SESSION_PARAMETERS VALUES ('NLS_LANGUAGE', '%1')")
                    .arg(QString::fromLatin1(c.language)));
        EXPECT_EQ(db.value(locked).toString(), QString::fromUtf8(c.shown));
        // With no translation stored, this code stays Portuguese under every language in the list.
        EXPECT_EQ(db.value(unique).toString(), QStringLiteral("Já."));
    }
    db.exec("DROP TABLE QUELA__ERRO_MENSAGEM_IDIOMA");
    EXPECT_EQ(db.value(locked).toString(), QStringLiteral("Em uso."));
}

TEST_F(HostObjectsTest, InconsistenciesAreRecordedFromThePendingOnesAndReset)
{
    db.exec("INSERT INTO QUELA_FIS__INCONSISTENCIA_PENDENTE VALUES"
            " (1, 45352.5, 10, 'NF Entrada', 'NF 1', 'Conta não cadastrada'),"
            " (2, 45353, 11, 'NF Saída', 'NF 2', 'Período fechado')");
    // Recording copies the pending rows and leaves them in place, hence two rows in both tables
    // afterwards.
    db.value("SELECT QUELA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()");
    EXPECT_EQ(db.count("QUELA_FIS__INCONSISTENCIA_CONTABILIZACAO"), 2);
    EXPECT_EQ(db.value("SELECT DESCRICAO_ERRO FROM QUELA_FIS__INCONSISTENCIA_CONTABILIZACAO"
                       " WHERE CHAVE = 11"),
              QVariant(QStringLiteral("Período fechado")));
    EXPECT_EQ(db.count("QUELA_FIS__INCONSISTENCIA_PENDENTE"), 2);

    // The reset empties only the pending table; the two rows already recorded stay.
    db.value("SELECT QUELA_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA()");
    EXPECT_EQ(db.count("QUELA_FIS__INCONSISTENCIA_PENDENTE"), 0);
    EXPECT_EQ(db.count("QUELA_FIS__INCONSISTENCIA_CONTABILIZACAO"), 2);
}

TEST_F(HostObjectsTest, StockPreparationLeavesATrace)
{
    // Taken before the calls, as the lower limit for the logged time.
    const double before = db::dateTimeToDays(QDateTime::currentDateTime());
    db.value("SELECT QUELA_PCP__PKG_INVENTARIO__OBTER_ESTOQUE_FISICO_ATUAL(42)");
    db.value("SELECT QUELA_PCP__PKG_INVENTARIO__OBTER_ESTOQUE_FISICO_ATUAL(43)");
    EXPECT_EQ(db.count("QUELA_PCP__ESTOQUE_FISICO_LOG"), 2);
    // Two rows match; the first by rowid is the one from the first call, 42.
    EXPECT_EQ(db.value("SELECT ID_INVENTARIO FROM QUELA_PCP__ESTOQUE_FISICO_LOG ORDER BY rowid"),
              QVariant(42LL));
    const double at = db.value("SELECT MIN(DATA) FROM QUELA_PCP__ESTOQUE_FISICO_LOG").toDouble();
    // The slack of 1e-6 days, about 0.09 seconds, absorbs rounding between the two clock readings.
    // The upper limit is one hour, enough for a slow run but tight enough to catch a time in
    // another unit or a distant time zone.
    EXPECT_GE(at, before - 1e-6);
    EXPECT_LT(at, before + 1.0 / 24);
}

TEST_F(HostObjectsTest, StockPreparationRecordsRefusedEntriesThenFailsWithTheMarker)
{
    // Two refused entries belong to inventory 6 and one to inventory 8. Those of 6 are inserted
    // with the later one first, so that the order in which they are recorded can be seen.
    db.exec("INSERT INTO QUELA_PCP__INVENTARIO_CTB_ONLINE VALUES"
            " (6, 1, 45000.5, 12, 'NF Entrada', 'NF 1', 'sem conta'),"
            " (6, 1, 45000.25, 11, 'Ajuste', 'INV 6', 'sem centro de custo'),"
            " (8, 2, 45000, 13, 'NF Saída', 'NF 2', 'outro inventário')");
    const QString error =
        db.error("SELECT QUELA_PCP__PKG_INVENTARIO__OBTER_ESTOQUE_FISICO_ATUAL(6)");
    EXPECT_TRUE(error.startsWith(QStringLiteral("ORA-20010: CTB_ONLINE - ")))
        << error.toStdString();
    // The call failed, yet its rows must remain for the host to show: 11 at 45000.25 comes before
    // 12 at 45000.5, and 13 is absent because it belongs to inventory 8.
    EXPECT_EQ(db.value("SELECT GROUP_CONCAT(CHAVE) FROM QUELA_FIS__INCONSISTENCIA_PENDENTE"),
              QVariant(QStringLiteral("11,12")));
    // The log row is written as well, although the call ended in an error.
    EXPECT_EQ(db.count("QUELA_PCP__ESTOQUE_FISICO_LOG"), 1);

    // Nothing refused: prepared as usual.
    db.exec("DELETE FROM QUELA_FIS__INCONSISTENCIA_PENDENTE");
    // The number 1 occurs only in the second column of the entries planted above, so matching on
    // the wrong column would make this call fail.
    EXPECT_EQ(db.error("SELECT QUELA_PCP__PKG_INVENTARIO__OBTER_ESTOQUE_FISICO_ATUAL(1)"),
              QString());
    EXPECT_EQ(db.count("QUELA_FIS__INCONSISTENCIA_PENDENTE"), 0);
}

TEST_F(HostObjectsTest, StockPreparationOfAnInventoryHeldElsewhereFailsAndTranslates)
{
    // A row in this table marks inventory 7 as held by someone else.
    db.exec("INSERT INTO QUELA_PCP__INVENTARIO_BLOQUEIO VALUES (7)");
    db.exec("INSERT INTO QUELA__ERRO_MENSAGEM VALUES ('ORA-00054', 'Em uso.')");
    const QString error =
        db.error("SELECT QUELA_PCP__PKG_INVENTARIO__OBTER_ESTOQUE_FISICO_ATUAL(7)");
    EXPECT_TRUE(error.startsWith(QStringLiteral("ORA-00054: resource busy")))
        << error.toStdString();
    // The refusal comes without a log row, unlike the failure over refused entries, which leaves
    // one.
    EXPECT_EQ(db.count("QUELA_PCP__ESTOQUE_FISICO_LOG"), 0);
    // The raised text goes back through the translation, as the host does with an error it shows.
    // It is pasted into a literal here, so each quote in it has to be doubled.
    EXPECT_EQ(db.value(QStringLiteral("SELECT QUELA__PKG_ERRO__MENSAGEM_ERRO('%1')")
                           .arg(QString(error).replace(u'\'', QStringLiteral("''")))),
              QVariant(QStringLiteral("Em uso.")));
}

TEST_F(HostObjectsTest, PreviousBalanceTableFunction)
{
    // Three rows for inventory 1, two of them for the same inventory product 11 with weights 40.5
    // and 20, and one row for inventory 2.
    db.exec("INSERT INTO QUELA_PCP__SALDO_ANTERIOR VALUES"
            " (1, 11, 1001, 9001, 101, 'Picanha', 40.5, 2), (1, 11, 1001, 9001, 101, 'Picanha',"
            " 20, 1), (1, 12, 1002, 9002, 102, 'Alcatra', 7.25, 1), (2, 21, 1001, 9001, 101,"
            " 'Picanha', 99, 9)");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM QUELA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(1, 0)"),
              QVariant(3LL));
    // Both rows of product 11 must come back unmerged: 40.5 + 20 = 60.5.
    EXPECT_EQ(db.value("SELECT SUM(PESO_ESTOQUE) FROM"
                       " QUELA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(1, 0) P"
                       " WHERE P.ID_INVENTARIO_PRODUTO = 11"),
              QVariant(60.5));
    // The argument may be text holding a number.
    EXPECT_EQ(db.value("SELECT DESCRICAO_PRODUTO FROM"
                       " QUELA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR('2', 0)"),
              QVariant(QStringLiteral("Picanha")));
    // An inventory without balances gives an empty set, not an error.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM QUELA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(3, 0)"),
              QVariant(0LL));
    // A product renamed since the balance: its description as it is now, as the labels read
    // give it, or the balance's own for a product that is gone.
    db.exec("INSERT INTO QUELA_VEN__PRODUTO VALUES (101, 1001, 9001, 'Picanha Nobre')");
    // Product 101 now has a row of its own, so both of its balances show the new name. Product 102
    // has none and keeps the "Alcatra" stored with the balance.
    EXPECT_EQ(db.value("SELECT GROUP_CONCAT(DESCRICAO_PRODUTO, '|') FROM"
                       " QUELA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(1, 0)"),
              QVariant(QStringLiteral("Picanha Nobre|Picanha Nobre|Alcatra")));
    // Its argument may come from another table of the join.
    db.exec("CREATE TEMP TABLE K(ID INTEGER)");
    db.exec("INSERT INTO K VALUES (1), (2)");
    // The function runs once per row of K: inventory 1 gives 2 + 1 + 1 = 4 and inventory 2 gives
    // 9, together 13.
    EXPECT_EQ(db.value("SELECT SUM(P.QUANTIDADE_ESTOQUE) FROM K,"
                       " QUELA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(K.ID, 0) P"),
              QVariant(13LL));
    // Named without arguments, it must raise the host's argument error and not return an empty
    // set.
    EXPECT_EQ(db.error("SELECT * FROM QUELA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR"),
              "ORA-06553: PLS-306: wrong number or types of arguments in call to "
              "'PPL_SALDO_ANTERIOR'");
}

// A call with its arguments already written in, and its result; an empty QVariant stands for NULL.
struct ValuationCase
{
    const char *name;
    QString call;
    QVariant expected;
};

TEST_F(HostObjectsTest, ValuationTakesTheLatestRowOnOrBeforeTheDate)
{
    // The markers stand for 1 May, 9 May 14:00 and 9 May 15:00. Rows for other stores, companies
    // and price tables carry values that stand out, such as 77, 55 and 99, so a missing filter
    // shows up in the result.
    const QString history = QStringLiteral(
        "INSERT INTO QUELA_PCP__CUSTO_PRODUTO_HIST VALUES (101, 10, %1, 30), (101, 10, %2, 31.5),"
        " (101, 10, %3, 99), (101, 11, %1, 77);"
        "INSERT INTO QUELA_MAT__CUSTO_MEDIO_HIST VALUES (9001, 7, %1, 28), (9001, 8, %2, 55);"
        "INSERT INTO QUELA_VEN__PRECO_TABELA_ITEM VALUES (1, 101, %1, 35), (1, 101, %3, 36),"
        " (2, 101, %1, 99);"
        "INSERT INTO QUELA_MAT__ULTIMA_ENTRADA VALUES (9001, 7, 10, %1, 33.3), (9001, 7, 10, %2,"
        " 34.4), (9001, 7, 11, %2, 1);");
    db.exec(history.arg(num(day(2024, 5, 1)), num(day(2024, 5, 9, 14)), num(day(2024, 5, 9, 15))));
    const QString at = num(day(2024, 5, 9, 14)); // exactly the second row's instant
    const QString early = num(day(2024, 4, 30));
    // Asked for 9 May 14:00, store 10 has costs of 30, 31.5 and 99: the second counts because its
    // instant is equal, the third is an hour too late, so 31.5 is due. Price table 1 has nothing
    // at 14:00 and still gives 35 from 1 May. With no row early enough, or no date at all, the
    // result is NULL.
    const ValuationCase cases[] = {
        {"product cost on the date itself",
         "QUELA_PCP__PKG_CUSTO_PRODUTO__CUSTO_PRODUTO(101, " + at + ", 10)", 31.5},
        {"product cost of another store",
         "QUELA_PCP__PKG_CUSTO_PRODUTO__CUSTO_PRODUTO(101, " + at + ", 11)", 77LL},
        {"product cost before any history",
         "QUELA_PCP__PKG_CUSTO_PRODUTO__CUSTO_PRODUTO(101, " + early + ", 10)", QVariant()},
        {"product cost without a date",
         "QUELA_PCP__PKG_CUSTO_PRODUTO__CUSTO_PRODUTO(101, NULL, 10)", QVariant()},
        {"average cost of the company", "QUELA_MAT__CUSTO_MEDIO(9001, " + at + ", 7)", 28LL},
        {"average cost of a company without history", "QUELA_MAT__CUSTO_MEDIO(9001, " + at + ", 9)",
         QVariant()},
        {"table price before a later change",
         "QUELA_VEN__PKG_AJUSTE_PRECO_ITEM__PRECO_CALCULADO_DATA(1, 101, " + at + ")", 35LL},
        {"table key bound as a floating-point number",
         "QUELA_VEN__PKG_AJUSTE_PRECO_ITEM__PRECO_CALCULADO_DATA(2.0, 101, " + at + ")", 99LL},
        {"table without the product",
         "QUELA_VEN__PKG_AJUSTE_PRECO_ITEM__PRECO_CALCULADO_DATA(1, 102, " + at + ")", QVariant()},
        {"last entry of company and store",
         "QUELA_MAT__F_VALOR_ULTIMA_ENTRADA(9001, " + at + ", 7, 10)", 34.4},
        {"last entry of another store",
         "QUELA_MAT__F_VALOR_ULTIMA_ENTRADA(9001, " + at + ", 7, 11)", 1LL},
        {"last entry before any", "QUELA_MAT__F_VALOR_ULTIMA_ENTRADA(9001, " + early + ", 7, 10)",
         QVariant()},
    };
    for (const ValuationCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db.value(QStringLiteral("SELECT ") + c.call), c.expected);
    }
}

TEST_F(HostObjectsTest, ErrorsComeInTheHostsWords)
{
    // One argument short here, one too many in the next call. The message names the routine alone,
    // without schema or package.
    EXPECT_EQ(db.error("SELECT QUELA_MAT__CUSTO_MEDIO(1, 2)"),
              "ORA-06553: PLS-306: wrong number or types of arguments in call to 'CUSTO_MEDIO'");
    EXPECT_EQ(db.error("SELECT QUELA__PKG_QUELA__GET_EMPRESA(1)"),
              "ORA-06553: PLS-306: wrong number or types of arguments in call to 'GET_EMPRESA'");

    // A routine whose own statement fails, on a connection without the host tables.
    RawDb bare(testsupport::tempDir() + QStringLiteral("/bare.db"));
    hostdb::installHostObjects(bare.handle());
    // A scalar routine wraps SQLite's own message between the host's recursive-SQL error and a
    // line naming the routine, whereas the table function below passes SQLite's message on as it
    // is.
    EXPECT_EQ(bare.error("SELECT QUELA_MAT__CUSTO_MEDIO(1, 2, 3)"),
              "ORA-00604: error occurred at recursive SQL level 1\n"
              "no such table: QUELA_MAT__CUSTO_MEDIO_HIST\n"
              "ORA-06512: at \"QUELA_MAT.CUSTO_MEDIO\"");
    EXPECT_EQ(bare.error("SELECT * FROM QUELA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(1, 0)"),
              "no such table: QUELA_PCP__SALDO_ANTERIOR");
    // Without a configuration table the user is still QUELA.
    EXPECT_EQ(bare.value("SELECT USER()"), QVariant(QStringLiteral("QUELA")));
}

// The host may hand over its own connection: after our routines ran on it, it must still close
// at once (no statement of ours stays prepared), and a new connection starts a fresh session.
TEST_F(HostObjectsTest, HostConnectionClosesCleanlyAfterUse)
{
    RawDb host(path);
    hostdb::installHostObjects(host.handle());
    // The calls cover a session setter, a valuation query, the table function and the message
    // lookup, so a statement kept by one of these kinds would show at the close.
    host.value("SELECT QUELA__PKG_QUELA__SET_EMPRESA(3)");
    host.value("SELECT QUELA_MAT__CUSTO_MEDIO(1, 2, 3)");
    host.value("SELECT COUNT(*) FROM QUELA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(1, 0)");
    host.value("SELECT QUELA__PKG_ERRO__MENSAGEM_ERRO('ORA-00001')");
    // sqlite3_close refuses with SQLITE_BUSY while a statement is still prepared, so SQLITE_OK is
    // the proof wanted here.
    EXPECT_EQ(sqlite3_close(host.release()), SQLITE_OK);

    // The company 3 set before must not reach the next connection.
    RawDb again(path);
    hostdb::installHostObjects(again.handle());
    EXPECT_EQ(again.value("SELECT QUELA__PKG_QUELA__GET_EMPRESA()"), QVariant(0LL));
}

// A report reads most of a large file: every connection to it maps the file and keeps a page
// cache, our own as well as the SQLite ODBC driver's, which loads the host objects. The cache
// also bounds what each sort holds in memory, so a larger one makes a large report's memory grow.
TEST(HostConnections, MapTheFileAndKeepAPageCacheThatBoundsASortsMemory)
{
    const QString path = newSchemaFile();
    // The same file opened in two ways: directly, and through the ODBC driver with the host
    // objects as a loaded extension.
    const struct
    {
        const char *name;
        db::BackendKind kind;
        QString parameter;
    } cases[] = {
        {"own connection", db::BackendKind::Sqlite, QStringLiteral("SERVER NAME=") + path},
        {"ODBC driver's connection", db::BackendKind::Odbc,
         QStringLiteral("CONNECTION STRING=DRIVER={SumarioSQLite3};Database=%1;"
                        "LoadExt=%2/libquela_hostdb.so;")
             .arg(path, testsupport::buildDir())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both rounds use one name, which works because the database object goes out of scope at
        // the end of each round.
        db::Database database(QStringLiteral("Mapped_Db"), c.kind);
        database.params = {c.parameter};
        database.open();
        // Both settings belong to a connection and are not stored in the file, so they are read
        // through a query on the very connection under test.
        const auto pragma = [](const char *name) {
            db::Query q(QStringLiteral("Mapped_Db"));
            q.sql().add(QStringLiteral("PRAGMA ") + QLatin1String(name));
            q.open();
            return q.field(0).asInteger();
        };
        // The limit is in bytes: 256 MiB, or 268435456.
        EXPECT_EQ(pragma("mmap_size"), 256 * 1024 * 1024);
        // A negative cache_size counts KiB and a positive one pages, so -16384 means 16 MiB
        // whatever the page size.
        EXPECT_EQ(pragma("cache_size"), -16 * 1024);
    }
}

} // namespace
