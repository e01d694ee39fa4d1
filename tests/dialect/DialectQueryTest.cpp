/*
 * Runs Oracle statements through db::Query on an SQLite database in memory that stands for the
 * host's. A HostConnection attached to the sqlite3 handle registers the connection and installs
 * the Oracle functions, so a query created afterwards finds it, translates its text and binds its
 * parameters. The fixture opens the handle, creates schema and rows, and attaches last; teardown
 * runs the other way round. The tests look at values, field names, field types and error texts,
 * and at what remains on the handle after detaching.
 */
#include "db/Database.h"
#include "db/DbError.h"
#include "db/DbTypes.h"
#include "db/Query.h"
#include "hostdb/HostSchema.h"
#include "hostdb/OracleDialect.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The query layer on a host connection: named parameters become '?' marks, the dialect
// translates, and the fields come back under Oracle's names.
class DialectQuery : public testing::Test
{
protected:
    // Tables are filled directly through SQLite, so they go by their stored names, with the owner
    // and a double underscore in front (QUELA_MAT__ALMOXARIFADO), while the tests write
    // quela_mat.almoxarifado.
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &host), SQLITE_OK);
        hostdb::createSchema(host, QStringLiteral("segredo"));
        // The inventory row holds DATA 45000.5, no count dates, no stock base date, situation 1
        // and store 10. Several expectations below rest on those nulls and on the situation.
        ASSERT_EQ(sqlite3_exec(host,
                               "INSERT INTO QUELA_MAT__ALMOXARIFADO VALUES (10, 'Central', 1);"
                               "INSERT INTO QUELA_PCP__INVENTARIO VALUES"
                               " (1, 45000.5, NULL, NULL, NULL, 1, 10);"
                               "INSERT INTO QUELA_FIS__INCONSISTENCIA_CONTABILIZACAO"
                               " (CODIGO_EMPRESA) VALUES (1)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Attached last, when schema and rows are in place; from here on db::Query can reach the
        // handle.
        database.attach(host);
    }
    void TearDown() override
    {
        // The connection lets go of the handle before the handle is closed. The fixture opened the
        // handle, so the fixture closes it.
        database.close();
        sqlite3_close(host);
    }

    sqlite3 *host = nullptr;
    // Queries below ask for "data_base" or give no name at all, and both must arrive at this
    // connection.
    hostdb::HostConnection database{QStringLiteral("Data_Base"), db::BackendKind::Sqlite};
};

TEST_F(DialectQuery, namedParametersThroughTheTranslation)
{
    // Written in another case than the registered "Data_Base", so this also checks that the lookup
    // ignores case.
    db::Query q(QStringLiteral("data_base"));
    q.sql().setText(QStringLiteral(
        "select /*PRG #8266*/\n"
        "       i.*,\n"
        "       (a.codigo_almoxarifado ||' - '||a.nome) almoxarifado,\n"
        "       decode(i.situacao,0,'Pendente',1,'Iniciado',2,'Finalizado') descricao_situacao,\n"
        "       a.codigo_empresa\n"
        "  from quela_pcp.inventario i,\n"
        "       quela_mat.almoxarifado a\n"
        " where i.codigo_almoxarifado = a.codigo_almoxarifado\n"
        "   and i.id_inventario       = :id_inventario"));
    // Bound as the floating value 1.0, which must still match the integer key 1.
    q.paramByName(QStringLiteral("id_inventario")).setAsFloat(1);
    q.open();
    ASSERT_FALSE(q.isEmpty());
    // Store number 10 joined with its name; the number must come out as "10", without a decimal
    // part.
    EXPECT_EQ(q.fieldByName(QStringLiteral("almoxarifado")).asString(),
              QStringLiteral("10 - Central"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString(),
              QStringLiteral("Iniciado"));
    // DATA arrives through i.*, not as a column named in the statement, and must still be known as
    // a date. Day 45000 counted from 1899-12-30 is 15 March 2023, and the fraction .5 is noon.
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA")).dataType(), db::FieldType::DateTime);
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA")).asDateTime(),
              QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
    EXPECT_TRUE(q.fieldNames().contains(QStringLiteral("CODIGO_EMPRESA")));
}

// A PL/SQL block becomes several SQLite statements. The name :empresa stands in the first and the
// last of them with a call without parameters between, so each mark has to find its value in its
// own statement.
TEST_F(DialectQuery, blockSpreadsItsParameterOverTheStatements)
{
    db::Query q;
    q.sql().add(QStringLiteral("BEGIN QUELA.PKG_QUELA.SET_EMPRESA(:empresa); "
                               "QUELA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; "
                               "DELETE QUELA_FIS.INCONSISTENCIA_CONTABILIZACAO "
                               "WHERE codigo_empresa = :empresa; END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(1);
    q.execSql();

    // A separate query reads the company back, so the value set inside the block has to outlive
    // the block on the connection.
    db::Query check;
    check.sql().add(QStringLiteral("select QUELA.PKG_QUELA.Get_Empresa EMPRESA,"
                                   " (select count(*) from quela_fis.inconsistencia_contabilizacao)"
                                   " restantes from dual"));
    check.open();
    EXPECT_EQ(check.fieldByName(QStringLiteral("EMPRESA")).asInteger(), 1);
    EXPECT_EQ(check.fieldByName(QStringLiteral("RESTANTES")).asInteger(), 0);
}

// The schema was created with the password "segredo", so "errada" must be refused, and the
// exception must carry the bare ORA text.
TEST_F(DialectQuery, hostErrorsKeepTheirOracleText)
{
    db::Query q;
    q.sql().add(QStringLiteral("SET ROLE QUELA_USER IDENTIFIED BY \"errada\""));
    try {
        q.execSql();
        // Reached if nothing was thrown; FAIL() also leaves the test function at once.
        FAIL() << "a wrong role password must fail";
    } catch (const db::DatabaseError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("ORA-01979: missing or invalid password for role 'QUELA_USER'"));
    }
}

// Works without the fixture because it attaches, closes and attaches again on one handle that
// stays open throughout.
TEST(Database, DetachingTakesTheDialectOffTheHostHandle)
{
    sqlite3 *host = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &host), SQLITE_OK);
    // ORA_UPPER is a function that SQLite itself doesn't have, so the statement fails to prepare
    // unless the dialect is installed on the handle.
    auto callsUpper = [&] {
        return sqlite3_exec(host, "SELECT ORA_UPPER('a')", nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    {
        // The inner scope ends the connection's life while the host handle is still open, which
        // the checks after the scope need.
        hostdb::HostConnection d(QStringLiteral("Data_Base"), db::BackendKind::Sqlite);
        d.attach(host);
        EXPECT_TRUE(callsUpper());
        db::Query q;
        // SQLite's own UPPER changes ASCII letters alone, so the accented result proves that the
        // translated function ran.
        q.sql().add(QStringLiteral("SELECT UPPER('ção') U FROM DUAL"));
        q.open();
        EXPECT_EQ(q.fieldByName("U").asString(), QStringLiteral("ÇÃO"));
        // The query q is still in scope and has not been closed here; closing the connection must
        // take the functions off all the same.
        d.close();
        EXPECT_FALSE(callsUpper());
        d.attach(host); // and a second attach installs it again
        EXPECT_TRUE(callsUpper());
    }
    // The second attach had no matching close(), so here it is the destructor that has to remove
    // the functions.
    EXPECT_FALSE(callsUpper());
    // sqlite3_close answers SQLITE_BUSY while a prepared statement is left, so SQLITE_OK shows
    // that none was left behind and that the handle was still the caller's to close.
    EXPECT_EQ(sqlite3_close(host), SQLITE_OK);
}

// SQLite reads a text only up to a NUL: what follows would run unseen or vanish silently.
TEST_F(DialectQuery, nulCharacterIsRefused)
{
    const QChar nul(0);
    // The NUL stands after a complete statement, inside a condition, inside a comment and inside a
    // literal. Cut at the NUL, the second text would be a valid delete that matches no row, so
    // without the refusal it would pass unnoticed. The literal is cut to 'a without its closing
    // quote, which is an error by itself.
    const struct
    {
        QString sql;
        bool ours; // our message, not SQLite's own error for a cut literal
    } cases[] = {
        {QStringLiteral("select 1 from dual") + nul +
             QStringLiteral("; delete from quela_mat.almoxarifado"),
         true},
        {QStringLiteral("delete from quela_mat.almoxarifado where codigo_almoxarifado = 99") + nul +
             QStringLiteral(" or 1 = 1"),
         true},
        {QStringLiteral("select 1 from dual /* a") + nul + QStringLiteral(" */"), true},
        {QStringLiteral("select 'a") + nul + QStringLiteral("b' from dual"), false},
    };
    for (const auto &c : cases) {
        db::Query q;
        q.sql().add(c.sql);
        try {
            q.execSql();
            ADD_FAILURE() << "ran: " << c.sql.toStdString();
        } catch (const db::DatabaseError &e) {
            EXPECT_EQ(e.message().contains(QLatin1String("NUL character")), c.ours)
                << e.message().toStdString();
        }
    }
    // The single store row from SetUp must survive; a delete that ran, or a condition widened by
    // "or 1 = 1", would bring the count to 0.
    db::Query count;
    count.sql().add(QStringLiteral("select count(*) n from quela_mat.almoxarifado"));
    count.open();
    EXPECT_EQ(count.fieldByName(QStringLiteral("N")).asInteger(), 1);
}

// Computed dates come back as date fields, as from the host's database; a difference of dates
// stays a number.
TEST_F(DialectQuery, computedDatesAreDateFields)
{
    db::Query q;
    // Covers the ways a column gets its name: a quoted alias, plain aliases with and without AS,
    // and no alias, where the expression SYSDATE itself names the field.
    q.sql().add(
        QStringLiteral("select sysdate \"Data\", trunc(sysdate) dia, sysdate - 1 as ontem, sysdate,"
                       " sysdate - sysdate diferenca, 1 um from dual"));
    q.open();
    const struct
    {
        const char *field;
        db::FieldType type;
    } cases[] = {
        {"Data", db::FieldType::DateTime},   {"DIA", db::FieldType::DateTime},
        {"ONTEM", db::FieldType::DateTime},  {"SYSDATE", db::FieldType::DateTime},
        {"DIFERENCA", db::FieldType::Float}, {"UM", db::FieldType::Integer},
    };
    for (const auto &c : cases)
        EXPECT_EQ(q.fieldByName(QString::fromUtf8(c.field)).dataType(), c.type) << c.field;
    EXPECT_EQ(q.fieldByName(QStringLiteral("DIA")).asDateTime().date(), QDate::currentDate());
    EXPECT_EQ(q.fieldByName(QStringLiteral("DIA")).asDateTime().time(), QTime(0, 0));
}

// Every expression whose Oracle type is DATE comes back as a date field, wherever it stands:
// in the select list, through a subquery and its alias, and through the subquery and alias
// the search dialog wraps around a lookup. Inventory 1 is of 9 April 2024 and counts from the
// 10th to the 12th.
struct TypeCase
{
    // Placed into a select from quela_pcp.inventario under the alias i, so columns are written
    // with i.
    const char *expression;
    // When false, the field must have some type other than DateTime and its value is compared as a
    // number.
    bool date;
    double value; // days since 1899-12-30
};

TEST_F(DialectQuery, expressionsOfTypeDateAreDateFields)
{
    // 45391.25 is 9 April 2024 at 06:00 and 45394.75 is 12 April at 18:00. DATA_BASE_ESTOQUE stays
    // NULL and SITUACAO stays 1, which decides the branches taken in the nvl, decode and case
    // expressions.
    ASSERT_EQ(sqlite3_exec(host,
                           "UPDATE QUELA_PCP__INVENTARIO SET DATA = 45391.25,"
                           " DATA_INICIO_CONTAGEM = 45392, DATA_FIM_CONTAGEM = 45394.75",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // add_months and last_day keep the time of day: 45391.25 goes 30 days on to 9 May, 45421.25,
    // and to 30 April, 45412.25. The type of a decode follows its first result, so
    // decode(i.situacao, 1, 7, i.data) is a number although its default is a date. A null branch
    // in a case doesn't hide the date in the other branch.
    const TypeCase cases[] = {
        {"i.data", true, 45391.25},
        {"i.data + 1", true, 45392.25},
        {"i.data_fim_contagem - 1", true, 45393.75},
        {"2 + i.data", true, 45393.25},
        {"trunc(i.data_inicio_contagem) + 0.99998", true, 45392.99998},
        {"trunc(i.data)", true, 45391},
        {"nvl(i.data_base_estoque, i.data_fim_contagem)", true, 45394.75},
        {"decode(i.data_base_estoque, null, decode(i.data_fim_contagem, null, sysdate,"
         " i.data_fim_contagem), decode(i.data_base_estoque, null, i.data_fim_contagem - 1,"
         " trunc(i.data_base_estoque) + 0.99998))",
         true, 45394.75},
        {"decode(i.situacao, 1, i.data_inicio_contagem, i.data)", true, 45392},
        {"case when i.situacao = 2 then null else i.data end", true, 45391.25},
        {"case i.situacao when 1 then i.data_fim_contagem end", true, 45394.75},
        {"greatest(i.data, i.data_fim_contagem)", true, 45394.75},
        {"least(i.data_fim_contagem, i.data)", true, 45391.25},
        {"add_months(i.data, 1)", true, 45421.25},
        {"last_day(i.data)", true, 45412.25},
        {"(select data - 1 from quela_pcp.inventario)", true, 45390.25},
        {"i.data_fim_contagem - i.data", false, 3.5},
        {"i.situacao + 1", false, 2},
        {"round(i.situacao * 0.25, 1)", false, 0.3},
        {"decode(i.situacao, 1, 7, i.data)", false, 7},
    };
    for (const TypeCase &c : cases) {
        SCOPED_TRACE(c.expression);
        const QString select =
            QStringLiteral("select %1 valor from quela_pcp.inventario i").arg(c.expression);
        for (const QString &text :
             {select, QStringLiteral("select z.* from (%1) z").arg(select),
              QStringLiteral("SELECT * FROM (\nselect %1 \"Valor\" from quela_pcp.inventario i\n)"
                             "\n/* Clausula WHERE */\n/* Clausula ORDER BY */")
                  .arg(c.expression)}) {
            db::Query q;
            q.sql().add(text);
            q.open();
            // Taken by position, since the texts name the column differently: VALOR from the plain
            // alias, Valor from the quoted one.
            const db::Field &field = q.field(0);
            EXPECT_EQ(field.dataType() == db::FieldType::DateTime, c.date) << text.toStdString();
            if (c.date)
                EXPECT_EQ(field.asDateTime(), db::daysToDateTime(c.value)) << text.toStdString();
            else
                EXPECT_NEAR(field.asFloat(), c.value, 1e-9) << text.toStdString();
        }
    }
}

} // namespace
