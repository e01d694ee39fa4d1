/*
 * Sends the plug-in's own statements through DialectDb and checks rows, column names and errors.
 * Each test starts with an empty host schema in a fresh database in memory, fills tables with
 * plain SQLite through execRaw, and then speaks Oracle through query and value with '?' marks.
 * Blocks leave their effect in the database, so later selects in the same test read what earlier
 * calls did.
 */
#include "DialectDb.h"

#include "hostdb/HostSchema.h"

#include <gtest/gtest.h>

using dialecttest::DialectDb;
using dialecttest::Rows;

namespace {

// An invalid QVariant, which is how value() reports a query that found no row.
const QVariant null;

QVariant text(const char *s)
{
    return QString::fromUtf8(s);
}

// The host's statements, exactly as the plug-in sends them, on the host schema.
class HostStatements : public testing::Test
{
protected:
    // The second argument is the role password that the SET ROLE statements are checked against.
    void SetUp() override { hostdb::createSchema(db.handle(), QStringLiteral("segredo")); }

    DialectDb db;
};

TEST_F(HostStatements, sessionHandOverReadsAndDeletesOnlyMarkedRows)
{
    // Two names match. The others miss for one reason each: no leading star, the marker not at the
    // start, and lower case. The star is an ordinary character in LIKE, not a wildcard.
    db.execRaw("INSERT INTO QUELA__QUELA_SESSION VALUES ('*BDE*LANGUAGE', 2, '2'),"
               " ('*BDE*DEFAULT COMPANY', 1, '5'), ('BDE*X', 3, 'a'), ('X*BDE*', 4, 'b'),"
               " ('*bde*Y', 5, 'c')");
    const Rows rows = db.query(QStringLiteral(
        "select * from quela.quela_session where name like '*BDE*%' order by n_value"));
    EXPECT_EQ(rows.columns, QStringList({"NAME", "N_VALUE", "C_VALUE"}));
    ASSERT_EQ(rows.rows.size(), 2);
    // Ordered by N_VALUE, 1 before 2, which is the reverse of the order of insertion.
    EXPECT_EQ(rows.rows[0][0], text("*BDE*DEFAULT COMPANY"));
    EXPECT_EQ(rows.rows[1][0], text("*BDE*LANGUAGE"));

    // Oracle allows DELETE without FROM and SQLite doesn't, so this also tests the translation.
    db.query(QStringLiteral("delete quela.quela_session where name like '*BDE*%'"));
    const Rows left =
        db.query(QStringLiteral("select name from quela.quela_session order by name"));
    EXPECT_EQ(left.rows.size(), 3);
}

TEST_F(HostStatements, helperLookups)
{
    // Price list number 3 is valid and number 4 is cancelled; the lookups below tell them apart
    // through CANCELADO.
    db.execRaw(
        "INSERT INTO QUELA_FIS__EMPRESA VALUES (1, 'Café União');"
        "INSERT INTO QUELA_VEN__TABELA_PRECO VALUES (30, 3, 'Carne', 0), (31, 4, 'Velha', 1);"
        "INSERT INTO QUELA_VEN__PARAMETROS VALUES (1, 30)");
    const Rows name = db.query(
        QStringLiteral("select RAZAO_SOCIAL NOME from QUELA_FIS.EMPRESA WHERE Codigo_Empresa=?"),
        {1.0});
    EXPECT_EQ(name.columns, QStringList{"NOME"});
    EXPECT_EQ(name.rows.value(0).value(0), text("Café União"));

    // The key travels as text and compares as a number.
    const QString withCondition = QStringLiteral("SELECT DESCRICAO FROM QUELA_VEN.TABELA_PRECO "
                                                 "WHERE NUMERO_TABELA = ?\nAND (CANCELADO = 0)");
    EXPECT_EQ(db.value(withCondition, {QStringLiteral("3")}), text("Carne"));
    // Number 4 exists, but the added condition filters it out, so there is no row.
    EXPECT_EQ(db.value(withCondition, {QStringLiteral("4")}), null);
    // An empty key binds as NULL, and a comparison with NULL is not true for any row.
    EXPECT_EQ(db.value(withCondition, {QString()}), null);
    // Unquoted names come back in upper case, however the statement writes them.
    EXPECT_EQ(db.query(QStringLiteral("SELECT tabela_preco_estoque FROM QUELA_VEN.PARAMETROS "
                                      "WHERE codigo_empresa = ?"),
                       {QStringLiteral("1")})
                  .columns,
              QStringList{"TABELA_PRECO_ESTOQUE"});

    // A quoted alias keeps its own spelling.
    const Rows clock = db.query(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    EXPECT_EQ(clock.columns, QStringList{"Data"});
}

// The company is session state: one statement sets it, and a separate select must read the same
// value.
TEST_F(HostStatements, sessionCompanyThroughBlockAndPackageFunction)
{
    const QString get = QStringLiteral("select QUELA.PKG_QUELA.Get_Empresa EMPRESA from dual");
    db.query(QStringLiteral("BEGIN QUELA.SET_NLS_PARAMETERS; END;"));
    db.query(QStringLiteral("BEGIN QUELA.PKG_QUELA.SET_EMPRESA(?); END;"), {5.0});
    const Rows rows = db.query(get);
    EXPECT_EQ(rows.columns, QStringList{"EMPRESA"});
    EXPECT_EQ(rows.rows.value(0).value(0).toDouble(), 5.0);
}

TEST_F(HostStatements, setRoleChecksThePasswordAndNeverRunsIt)
{
    EXPECT_NO_THROW(db.query(QStringLiteral("SET ROLE QUELA_USER IDENTIFIED BY segredo")));
    EXPECT_NO_THROW(db.query(QStringLiteral("set role quela_user identified by \"segredo\"")));
    // One differs in case alone, one carries SQL text inside the quoted password, and one has a
    // doubled quote, which stands for a single quote mark within it. The text is to be compared,
    // not run.
    const char *wrong[] = {
        "SET ROLE QUELA_USER IDENTIFIED BY Segredo",
        "SET ROLE QUELA_USER IDENTIFIED BY \"segredo'); DROP TABLE QUELA_FIS__EMPRESA; --\"",
        "SET ROLE QUELA_USER IDENTIFIED BY \"x\"\"'\"",
    };
    for (const char *sql : wrong) {
        try {
            db.query(QString::fromUtf8(sql));
            ADD_FAILURE() << sql;
        } catch (const dialecttest::SqlError &e) {
            EXPECT_STREQ(e.what(), "ORA-01979: missing or invalid password for role 'QUELA_USER'");
        }
    }
    // Fails if the DROP TABLE inside the second password had been executed.
    EXPECT_NO_THROW(db.query(QStringLiteral("select * from quela_fis.empresa")));
}

TEST_F(HostStatements, errorTranslatorAndInconsistencyBlocks)
{
    // A text that holds no Oracle error code passes through unchanged, accents included.
    const Rows message =
        db.query(QStringLiteral("select quela.pkg_erro.mensagem_erro(?) mensagem from dual"),
                 {QStringLiteral("sem código")});
    EXPECT_EQ(message.columns, QStringList{"MENSAGEM"});
    EXPECT_EQ(message.rows.value(0).value(0), text("sem código"));

    // printf with %.300c repeats the character, giving an error text of 300 letters, longer than
    // the 250 that the listing cuts it to.
    db.execRaw("INSERT INTO QUELA_FIS__INCONSISTENCIA_PENDENTE VALUES"
               " (1, 45000, 10, 'NF', '123', printf('%.300c', 'x'))");
    // The pieces join without line breaks, so END follows directly on the semicolon, and the
    // translation must still find it. The procedure moves the pending row to where the listing
    // reads it.
    db.query(QStringLiteral("BEGIN") +
             QStringLiteral("  QUELA_FIS.PKG_INCONSISTENCIA_CONTABIL."
                            "grava_inconsistencia;") +
             QStringLiteral("END;"));
    const Rows listing =
        db.query(QStringLiteral("select i.*,\n"
                                "       substr(i.descricao_erro, 1, 250) descricao\n"
                                "  from quela_fis.inconsistencia_contabilizacao i\n"
                                "order by i.data,\n"
                                "         i.especie"));
    // i.* expands in the order of the table, and the shortened copy follows under its alias.
    EXPECT_EQ(listing.columns, QStringList({"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE",
                                            "DOCUMENTO", "DESCRICAO_ERRO", "DESCRICAO"}));
    ASSERT_EQ(listing.rows.size(), 1);
    EXPECT_EQ(listing.rows[0][5].toString().size(), 300);
    EXPECT_EQ(listing.rows[0][6].toString().size(), 250);

    db.query(QStringLiteral("BEGIN") +
             QStringLiteral("  QUELA_FIS.PKG_INCONSISTENCIA_CONTABIL."
                            "zera_inconsistencia;") +
             QStringLiteral("  DELETE QUELA_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
             QStringLiteral("END;"));
    EXPECT_EQ(
        db.value(QStringLiteral("select count(*) from quela_fis.inconsistencia_contabilizacao")),
        QVariant(qint64(0)));
}

} // namespace
