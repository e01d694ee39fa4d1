/*
 * Sends statements in the host's Oracle dialect through db::Query and checks that the embedded
 * SQLite database answers as the host's would, in rows, field names, error texts and side effects.
 * A test sets a text with run, binds its parameters, then reads it with column or executes it,
 * while a second, raw connection to the same file plants rows and inspects what was left behind.
 * Raw statements use the embedded table names, the others the dotted Oracle ones. One query object
 * serves a whole test, so it has to be closed before a parameter is changed for another run.
 */
#include "RawDb.h"
#include "HostFixture.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "hostdb/OracleDialect.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The host's own statement texts, sent through the query layer as the plug-in sends them.
class HostStatementsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file has to be named before the database is opened.
        database.params = {QStringLiteral("SERVER NAME=") + path};
        database.open();
    }

    // Only replaces the text and executes nothing, so the caller can still bind parameters before
    // opening or executing. Closing comes first because the previous result may still be open.
    db::Query &run(const QString &text)
    {
        query.close();
        query.sql().setText(text);
        return query;
    }

    // First column of every row, as text.
    QStringList column(int index = 0)
    {
        // The query stays open at its end, so field names can still be read afterwards, but its
        // rows need a close and a new open.
        query.open();
        QStringList values;
        for (; !query.eof(); query.next())
            values.append(query.field(index).asString());
        return values;
    }

    // Gives the database's message, or an empty string when the statement succeeded. Exceptions of
    // another type pass through and fail the test.
    QString failure(const QString &text)
    {
        run(text);
        try {
            query.execSql();
        } catch (const db::DatabaseError &e) {
            return e.message();
        }
        return {};
    }

    // The order matters: raw needs the path, and query is destroyed before the database it works
    // on.
    QString path = newFixtureFile();
    RawDb raw{path};
    hostdb::HostConnection database{QStringLiteral("Data_Base"), db::BackendKind::Sqlite};
    // Written in lower case on purpose as far as the test goes: the query must find "Data_Base"
    // whatever the case.
    db::Query query{QStringLiteral("data_base")};
};

TEST_F(HostStatementsTest, HandOverRowsAreReadInOrderAndDeleted)
{
    // The star is an ordinary character in LIKE and only % is a wildcard. Three names begin with
    // *BDE*; the others lack the star, have text before it or are in lower case. SQLite's own LIKE
    // ignores ASCII case by default, so the last one would match without the host's rules.
    raw.exec("INSERT INTO QUELA__QUELA_SESSION (NAME, N_VALUE, C_VALUE) VALUES"
             " ('*BDE*LANGUAGE', 2, '2'), ('*BDE*DEFAULT COMPANY', 1, '5'),"
             " ('*BDE*X*BDE*Y', 3, NULL), ('BDE*LANGUAGE', 4, 'no'), ('x*BDE*Z', 5, 'no'),"
             " ('*bde*LANGUAGE', 6, 'no')");
    run("select * from quela.quela_session where name like '*BDE*%' order by n_value");
    EXPECT_EQ(column(), QStringList({"*BDE*DEFAULT COMPANY", "*BDE*LANGUAGE", "*BDE*X*BDE*Y"}));
    EXPECT_EQ(query.fieldNames(), QStringList({"NAME", "N_VALUE", "C_VALUE"}));

    // Oracle allows DELETE without FROM, which SQLite does not, so the statement needs
    // translating. The three names that did not match must survive it.
    run("delete quela.quela_session where name like '*BDE*%'").execSql();
    EXPECT_EQ(raw.value("SELECT GROUP_CONCAT(NAME, ',') FROM"
                        " (SELECT NAME FROM QUELA__QUELA_SESSION ORDER BY N_VALUE)"),
              QVariant(QStringLiteral("BDE*LANGUAGE,x*BDE*Z,*bde*LANGUAGE")));

    run("select * from quela.quela_session where name like '*BDE*%' order by n_value");
    EXPECT_EQ(column(), QStringList());
}

TEST_F(HostStatementsTest, AfterConnectStepsAndSessionCompany)
{
    // A package function called without parentheses, as Oracle allows.
    const QString empresaAtual =
        QStringLiteral("select QUELA.PKG_QUELA.Get_Empresa EMPRESA from dual");
    run(empresaAtual);
    EXPECT_EQ(column(), QStringList({"0"}));
    EXPECT_EQ(query.fieldNames(), QStringList({"EMPRESA"}));

    // The password may stand bare or in double quotes; both forms must reach the role check as the
    // same value.
    EXPECT_EQ(failure("SET ROLE QUELA_USER IDENTIFIED BY segredo"), QString());
    EXPECT_EQ(failure("SET ROLE QUELA_USER IDENTIFIED BY \"segredo\""), QString());
    EXPECT_EQ(failure("SET ROLE QUELA_USER IDENTIFIED BY errado"),
              QStringLiteral("ORA-01979: missing or invalid password for role 'QUELA_USER'"));
    // The single quotes inside belong to the password. They must arrive as part of the value,
    // giving a plain password error and not a changed or broken statement.
    EXPECT_EQ(failure("SET ROLE QUELA_USER IDENTIFIED BY \"x' OR '1'='1\""),
              QStringLiteral("ORA-01979: missing or invalid password for role 'QUELA_USER'"));
    EXPECT_EQ(failure("BEGIN QUELA.SET_NLS_PARAMETERS; END;"), QString());

    run("BEGIN QUELA.PKG_QUELA.SET_EMPRESA(:empresa); END;");
    // Bound as floating point, yet the company must read back as "5" and not "5.0".
    query.paramByName(QStringLiteral("empresa")).setAsFloat(5);
    query.execSql();
    run(empresaAtual);
    EXPECT_EQ(column(), QStringList({"5"}));

    // Another login has a session of its own.
    hostdb::HostConnection other(QStringLiteral("Outra"), db::BackendKind::Sqlite);
    // Same parameters and so the same file, but the company 5 set above must not show here.
    other.params = database.params;
    db::Query q(QStringLiteral("Outra"));
    q.sql().setText(empresaAtual);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 0);
}

TEST_F(HostStatementsTest, HelperRoutineStatements)
{
    run("select RAZAO_SOCIAL NOME from QUELA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
    query.paramByName(QStringLiteral("empresa")).setAsFloat(3);
    EXPECT_EQ(column(), QStringList({QStringLiteral("Café União")}));
    EXPECT_EQ(query.fieldNames(), QStringList({"NOME"}));
    // The text stays set; only the value changes, from a company that exists to one that does not.
    query.close();
    query.paramByName(QStringLiteral("empresa")).setAsFloat(99);
    EXPECT_EQ(column(), QStringList());

    // BuscaValorCampo binds its key as text, also against number columns.
    struct LookupCase
    {
        const char *name;
        QString text;
        QString key;
        QStringList result;
    };
    // A price table has a number and an internal key, and the rows keep them apart: number 20 has
    // key 2, key 1 has number 10. A lookup that mixed up the two columns would return nothing or
    // the wrong value.
    const LookupCase cases[] = {
        {"active table by number",
         "SELECT DESCRICAO FROM QUELA_VEN.TABELA_PRECO WHERE NUMERO_TABELA = :1\nAND (CANCELADO = "
         "0)",
         "10",
         {"Tabela Estoque Teste"}},
        {"cancelled table is refused",
         "SELECT DESCRICAO FROM QUELA_VEN.TABELA_PRECO WHERE NUMERO_TABELA = :1\nAND (CANCELADO = "
         "0)",
         "30",
         {}},
        {"empty key matches nothing",
         "SELECT DESCRICAO FROM QUELA_VEN.TABELA_PRECO WHERE NUMERO_TABELA = :1\nAND (CANCELADO = "
         "0)",
         "",
         {}},
        {"internal key of a table",
         "SELECT SEQUENCIAL_TABELA_PRECO FROM QUELA_VEN.TABELA_PRECO WHERE NUMERO_TABELA = :1\nAND "
         "(CANCELADO = 0)",
         "20",
         {"2"}},
        {"company default stock table",
         "SELECT tabela_preco_estoque FROM QUELA_VEN.PARAMETROS WHERE codigo_empresa = :1",
         "7",
         {"1"}},
        {"company without parameters",
         "SELECT tabela_preco_estoque FROM QUELA_VEN.PARAMETROS WHERE codigo_empresa = :1",
         "3",
         {}},
        {"table number by internal key",
         "SELECT NUMERO_TABELA FROM QUELA_VEN.TABELA_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :1",
         "1",
         {"10"}},
    };
    for (const LookupCase &c : cases) {
        SCOPED_TRACE(c.name);
        run(c.text);
        // The placeholder :1 is a parameter named "1". Its value is text, so "10" has to match the
        // number 10 in the column.
        query.paramByName(QStringLiteral("1")).setAsString(c.key);
        EXPECT_EQ(column(), c.result);
    }

    run("SELECT SYSDATE \"Data\" FROM DUAL");
    query.open();
    // A quoted alias keeps its case, while unquoted ones such as NOME come back in capitals.
    EXPECT_EQ(query.fieldNames(), QStringList({"Data"}));
    const QDateTime now = query.field(0).asDateTime();
    // The date must carry the time and follow the local clock; the five seconds leave room for a
    // slow run.
    EXPECT_LT(std::abs(now.secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(HostStatementsTest, ErrorTranslationAndInconsistencies)
{
    raw.exec("INSERT INTO QUELA__ERRO_MENSAGEM VALUES ('ORA-00001', 'Registro já cadastrado!')");
    run("select quela.pkg_erro.mensagem_erro(:1) mensagem from dual");
    query.paramByName(QStringLiteral("1"))
        .setAsString(QStringLiteral("ORA-00001: unique constraint (QUELA.PK) violated"));
    EXPECT_EQ(column(), QStringList({QStringLiteral("Registro já cadastrado!")}));
    EXPECT_EQ(query.fieldNames(), QStringList({"MENSAGEM"}));
    query.close();
    // This code has no stored message, so the rest of its line is returned. The colon after
    // CTB_ONLINE is part of that text and must not cut it short.
    query.paramByName(QStringLiteral("1"))
        .setAsString(
            QStringLiteral("ORA-20050: CTB_ONLINE: lançamento inválido\nORA-06512: at line 1"));
    EXPECT_EQ(column(), QStringList({QStringLiteral("CTB_ONLINE: lançamento inválido")}));

    // Longer than the 250 characters the report statement takes, so the shortened column and the
    // full one can be told apart.
    const QString longText = QString(300, u'x');
    // The first marker dates two rows to 10 May and the third dates the last one to 9 May. They
    // are inserted out of order to give the sort something to do.
    raw.exec(QStringLiteral("INSERT INTO QUELA_FIS__INCONSISTENCIA_PENDENTE VALUES"
                            " (7, %1, 2, 'NF Saída', 'NF 2', '%2'),"
                            " (7, %1, 1, 'Ajuste', 'INV 50', 'Sem centro de custo'),"
                            " (7, %3, 3, 'NF Entrada', 'NF 1', 'Conta não cadastrada')")
                 .arg(day(2024, 5, 10), 0, 'g', 17)
                 .arg(longText)
                 .arg(day(2024, 5, 9), 0, 'g', 17));
    EXPECT_EQ(failure("BEGIN  QUELA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"),
              QString());

    run("select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n"
        "  from quela_fis.inconsistencia_contabilizacao i\norder by i.data,\n         i.especie");
    // By date first, which puts NF Entrada of 9 May on top, then by kind within 10 May, where
    // Ajuste precedes NF Saída.
    EXPECT_EQ(column(3), QStringList({"NF Entrada", "Ajuste", "NF Saída"}));
    EXPECT_EQ(query.fieldNames(), QStringList({"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE",
                                               "DOCUMENTO", "DESCRICAO_ERRO", "DESCRICAO"}));
    query.close();
    // Reading the column ran to the end, so the result is opened again. Two steps forward reach
    // the third row, NF Saída, which has the long text.
    query.open();
    query.next();
    query.next();
    EXPECT_EQ(query.fieldByName(QStringLiteral("DESCRICAO")).asString(), QString(250, u'x'));
    EXPECT_EQ(query.fieldByName(QStringLiteral("DESCRICAO_ERRO")).asString(), longText);
    EXPECT_EQ(query.fieldByName(QStringLiteral("DATA")).asDateTime(),
              QDateTime(QDate(2024, 5, 10), QTime(0, 0)));

    // Two statements in one block, and both must run: the first empties the pending rows, the
    // second the recorded ones.
    EXPECT_EQ(failure("BEGIN  QUELA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                      "QUELA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"),
              QString());
    EXPECT_EQ(raw.count("QUELA_FIS__INCONSISTENCIA_PENDENTE"), 0);
    EXPECT_EQ(raw.count("QUELA_FIS__INCONSISTENCIA_CONTABILIZACAO"), 0);
}

TEST_F(HostStatementsTest, ParameterFormStatements)
{
    // Comma join, DECODE and a comment containing # are kept as the host writes them. The plain
    // i.* must expand to the inventory's columns ahead of the computed ones.
    run("select /*PRG #8266*/\n"
        "       i.*,\n"
        "       (a.codigo_almoxarifado ||' - '||a.nome) almoxarifado,\n"
        "       decode(i.situacao,0,'Pendente',1,'Iniciado',2,'Finalizado') descricao_situacao,\n"
        "       a.codigo_empresa\n"
        "  from quela_pcp.inventario i,\n"
        "       quela_mat.almoxarifado a\n"
        " where i.codigo_almoxarifado = a.codigo_almoxarifado\n"
        "   and i.id_inventario       = :id_inventario");
    struct InventoryCase
    {
        double id;
        QStringList almoxarifado;
        QString situacao;
    };
    // The situations 2, 1 and 0 turn into their three descriptions; the id 0 matches no inventory.
    const InventoryCase cases[] = {
        {50, {QStringLiteral("10 - Câmara Teste")}, QStringLiteral("Finalizado")},
        {51, {QStringLiteral("10 - Câmara Teste")}, QStringLiteral("Iniciado")},
        {52, {QStringLiteral("10 - Câmara Teste")}, QStringLiteral("Pendente")},
        {0, {}, QString()},
    };
    for (const InventoryCase &c : cases) {
        SCOPED_TRACE(c.id);
        query.close();
        query.paramByName(QStringLiteral("id_inventario")).setAsFloat(c.id);
        query.open();
        // Checked before the empty case is skipped, because the names must be there even without a
        // row.
        EXPECT_EQ(query.fieldNames(),
                  QStringList({"ID_INVENTARIO", "DATA", "DATA_INICIO_CONTAGEM", "DATA_FIM_CONTAGEM",
                               "DATA_BASE_ESTOQUE", "SITUACAO", "CODIGO_ALMOXARIFADO",
                               "ALMOXARIFADO", "DESCRICAO_SITUACAO", "CODIGO_EMPRESA"}));
        if (c.almoxarifado.isEmpty()) {
            EXPECT_TRUE(query.isEmpty());
            continue;
        }
        // The field is asked for in lower case though its name is in capitals.
        EXPECT_EQ(query.fieldByName(QStringLiteral("almoxarifado")).asString(),
                  c.almoxarifado.first());
        EXPECT_EQ(query.fieldByName(QStringLiteral("descricao_situacao")).asString(), c.situacao);
        EXPECT_EQ(query.fieldByName(QStringLiteral("codigo_empresa")).asInteger(), 7);
    }

    run("Select /*PRG #8266*/ DATA \"Data\",ID_INVENTARIO \"Código Inventário\", "
        "CODIGO_ALMOXARIFADO \"Código Almoxarifado\"   from Quela_Pcp.Inventario I  order by "
        "DATA desc");
    // Sorted by date, newest first, which for these rows also runs the ids downwards.
    EXPECT_EQ(column(1), QStringList({"52", "51", "50"}));
    EXPECT_EQ(query.fieldNames(),
              QStringList({QStringLiteral("Data"), QStringLiteral("Código Inventário"),
                           QStringLiteral("Código Almoxarifado")}));

    run("SELECT /*PRG# 6089*/ Numero_Tabela \"Número Tabela\", descricao \"Descrição\" FROM "
        "quela_ven.tabela_preco where cancelado = 0");
    QStringList tables = column(0);
    // The statement has no ORDER BY, so the rows are sorted here before comparing. Number 30 is
    // missing because that table is cancelled.
    tables.sort();
    EXPECT_EQ(tables, QStringList({"10", "20"}));
    EXPECT_EQ(query.fieldNames(),
              QStringList({QStringLiteral("Número Tabela"), QStringLiteral("Descrição")}));
}

} // namespace
