/*
 * Runs the report's SQL texts through the database layer on a fixture file and compares them with
 * figures worked out by hand. Each test gets a new file and connection, with the report text
 * already loaded. A test then opens the report for an inventory and a price basis and walks its
 * rows, so the helpers depend on the current row. The stock preparation and the label query are
 * run as separate queries on the same connection.
 */
#include "HostFixture.h"
#include "RawDb.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/sqlite/SqliteBackend.h"
#include "hostdb/HostObjects.h"
#include "hostdb/OracleDialect.h"
#include "summary/ReportQueries.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Expected figures of one report line: its inventory line and product code, then weight and units
// before and as counted.
struct Line
{
    qint64 line;
    qint64 code;
    double previousKg;
    double previousUn;
    double countedKg;
    double countedUn;
};

// Inventory 50 in description order, as the fixture's rows add up by hand:
// Picanha 40.5 + 20 kg in 2 + 1 boxes before, labels 19.5 + 20.25 + 21 + 18.75 kg;
// Alcatra only read (15 + 16.5 kg); Costela only before; Linguiça 12 kg before, 10 kg read.
const Line kInventory50[] = {
    {502, 1002, 0, 0, 31.5, 2},
    {503, 1003, 100.25, 5, 0, 0},
    {504, 1004, 12, 1, 10, 1},
    {501, 1001, 60.5, 3, 79.5, 4},
};

class InventorySummaryTest : public ::testing::Test
{
protected:
    // Loads the statement text once; openReport() only changes the parameters between runs.
    void SetUp() override
    {
        database.params = {QStringLiteral("SERVER NAME=") + path};
        database.open();
        for (const QString &line : inventory_summary::kRelatorioSql)
            report.sql().add(line);
    }

    // The report query as the form runs it: every basis, the table key as a number.
    void openReport(qint64 inventory, int basis, double table = 0)
    {
        // Closes the previous result first, so a test can run the same query again with another
        // basis or inventory.
        report.close();
        report.paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(double(inventory));
        report.paramByName(QStringLiteral("p_custo")).setAsInteger(basis);
        report.paramByName(QStringLiteral("p_tabela_preco_estoque")).setAsFloat(table);
        report.open();
    }

    // Reads from the current row to the end and leaves the query there, so openReport() has to run
    // again before any other field is read.
    std::vector<double> unitValues()
    {
        std::vector<double> values;
        for (; !report.eof(); report.next())
            values.push_back(report.fieldByName(QStringLiteral("VALOR_UNITARIO")).asFloat());
        return values;
    }

    // Reads a column of the current row as a double, whole-number keys included; these are small
    // enough to compare exactly.
    double field(const char *name)
    {
        return report.fieldByName(QString::fromLatin1(name)).asFloat();
    }

    // The members are set up in this order and destroyed in reverse, so the query goes before its
    // connection. The test framework builds a new fixture object for each test, hence a new file.
    QString path = newFixtureFile();
    hostdb::HostConnection database{QStringLiteral("Data_Base"), db::BackendKind::Sqlite};
    db::Query report;
};

TEST_F(InventorySummaryTest, StockPreparationRunsBeforeTheReport)
{
    // The connection was registered as Data_Base; the lookup by name ignores case.
    db::Query prepara(QStringLiteral("data_base"));
    for (const QString &line : inventory_summary::kPreparaEstoqueSql)
        prepara.sql().add(line);
    prepara.paramByName(QStringLiteral("id_inventario")).setAsFloat(50);
    prepara.execSql();
    // The second run must not add to the log: the count for inventory 50 has to be 2 after both.
    prepara.execSql();

    // Opens the file by its path, apart from the connection under test, so it sees only what that
    // connection has really written and committed.
    RawDb check(path);
    EXPECT_EQ(check.value("SELECT COUNT(*) FROM QUELA_PCP__ESTOQUE_FISICO_LOG"
                          " WHERE ID_INVENTARIO = 50"),
              QVariant(2LL));
}

TEST_F(InventorySummaryTest, LinesAddUpPreviousBalanceAndLabelsRead)
{
    // Has to come before the report runs, as the USUARIO column takes its value from the session
    // user.
    hostdb::setSessionUser(db::sqlite::handleOf(database.connection()), QStringLiteral("MARIA"));
    openReport(50, 0);
    // Checks the names and their order against the list that is kept beside the SQL text.
    EXPECT_EQ(report.fieldNames(), inventory_summary::kRelatorioColumns);

    // The header columns repeat on every line.
    EXPECT_EQ(report.fieldByName(QStringLiteral("USUARIO")).asString(), QStringLiteral("MARIA"));
    EXPECT_EQ(field("ID_INVENTARIO"), 50);
    EXPECT_EQ(report.fieldByName(QStringLiteral("DATA")).asDateTime(),
              QDateTime(QDate(2024, 5, 10), QTime(0, 0)));
    EXPECT_EQ(report.fieldByName(QStringLiteral("DATA_INICIO_CONTAGEM")).asDateTime(),
              QDateTime(QDate(2024, 5, 10), QTime(8, 0)));
    EXPECT_EQ(report.fieldByName(QStringLiteral("DATA_FIM_CONTAGEM")).asDateTime(),
              QDateTime(QDate(2024, 5, 10), QTime(17, 30)));
    EXPECT_EQ(field("CODIGO_ALMOXARIFADO"), 10);
    EXPECT_EQ(field("CODIGO_EMPRESA"), 7);
    EXPECT_EQ(report.fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString(),
              QStringLiteral("Finalizado"));
    EXPECT_EQ(report.fieldByName(QStringLiteral("ALMOXARIFADO")).asString(),
              QStringLiteral("10 - Câmara Teste"));
    // The base date is at 14:00, but the balance date checked next is the day plus 0.99998, about
    // 23:59:58, so the hour does not carry over.
    EXPECT_EQ(report.fieldByName(QStringLiteral("DATA_BASE_ESTOQUE")).asDateTime(),
              QDateTime(QDate(2024, 5, 9), QTime(14, 0)));
    // With a stock base date the previous balance stands at the end of that day.
    EXPECT_NEAR(field("DATA_SALDO_ANTERIOR"), day(2024, 5, 9) + 0.99998, 1e-9);

    // Runs parallel to kInventory50: the same index gives the description and the figures of one
    // line.
    const QString descriptions[] = {"Alcatra Bovina Resfriada", "Costela Suína Congelada",
                                    "Linguiça Toscana", "Picanha Bovina Resfriada"};
    int n = 0;
    for (; !report.eof(); report.next(), ++n) {
        // Stops before a fifth row would read past both arrays. Too few rows are caught by the
        // count after the loop.
        ASSERT_LT(n, 4);
        const Line &e = kInventory50[n];
        SCOPED_TRACE(descriptions[n].toStdString());
        EXPECT_EQ(report.fieldByName(QStringLiteral("DESCRICAO")).asString(), descriptions[n]);
        EXPECT_EQ(field("ID_INVENTARIO_PRODUTO"), e.line);
        EXPECT_EQ(field("CODIGO_PRODUTO"), e.code);
        // The fixture's keys lie at fixed distances: product 1001 has material 9001 and sequence
        // 101. A join to the wrong row would break one of them.
        EXPECT_EQ(field("CODIGO_MATERIAL"), e.code + 8000);
        EXPECT_EQ(field("SEQUENCIAL_PRODUTO"), e.code - 900);
        EXPECT_DOUBLE_EQ(field("SALDO_ANTERIOR_KG"), e.previousKg);
        EXPECT_DOUBLE_EQ(field("SALDO_ANTERIOR_UN"), e.previousUn);
        EXPECT_DOUBLE_EQ(field("CONTAGEM_KG"), e.countedKg);
        EXPECT_DOUBLE_EQ(field("CONTAGEM_UN"), e.countedUn);
        // The divergence is counted minus previous: 79.5 - 60.5 = 19 for Picanha, but 0 - 100.25 =
        // -100.25 for Costela, which was never read.
        EXPECT_DOUBLE_EQ(field("DIVERGENCIA_KG"), e.countedKg - e.previousKg);
        EXPECT_DOUBLE_EQ(field("DIVERGENCIA_UN"), e.countedUn - e.previousUn);
    }
    EXPECT_EQ(n, 4);
}

TEST_F(InventorySummaryTest, EachBasisGivesItsFunctionsValueRoundedToSixPlaces)
{
    // One price basis with its table key, which is 0 where the basis uses no table.
    struct BasisCase
    {
        const char *name;
        int basis;
        double table;
        std::vector<double> values; // Alcatra, Costela, Linguiça, Picanha
    };
    // A product without a price on the chosen basis keeps its line with value 0, so each case has
    // four values. Basis 7 gives the same zeros as basis 4 instead of an error.
    const BasisCase cases[] = {
        // Picanha's cost dated exactly at the stock base date counts; the one an hour later not.
        {"product cost", 0, 0, {25.5, 0, 0, 31.123457}},
        {"weighted average cost of the company", 1, 0, {22, 45, 0, 28}},
        {"stock price table 1", 2, 1, {29.9, 0, 0, 35}},
        {"stock price table 2", 2, 2, {0, 0, 0, 99}},
        {"last entry at the store", 3, 0, {0, 0, 8.123457, 34.4}},
        {"no value", 4, 0, {0, 0, 0, 0}},
        {"basis out of range", 7, 0, {0, 0, 0, 0}},
    };
    for (const BasisCase &c : cases) {
        SCOPED_TRACE(c.name);
        openReport(50, c.basis, c.table);
        const std::vector<double> values = unitValues();
        // Fatal, because the loop below uses one index for both lists.
        ASSERT_EQ(values.size(), c.values.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.values[i], 1e-12) << "line " << i;
    }
}

TEST_F(InventorySummaryTest, ValueTotalsMultiplyTheWeights)
{
    openReport(50, 0);
    // Picanha is the fourth line in description order, so three steps reach it; the assertion that
    // follows confirms the position.
    for (int i = 0; i < 3; ++i)
        report.next();
    ASSERT_EQ(field("ID_INVENTARIO_PRODUTO"), 501);
    // The totals multiply the unit value already rounded to six places and are not rounded to
    // cents themselves.
    EXPECT_NEAR(field("VALOR_TOTAL_ANTERIOR"), 1882.9691485, 1e-9);  // 60.5 x 31.123457
    EXPECT_NEAR(field("VALOR_TOTAL_OONTAGEM"), 2474.3148315, 1e-9);  // 79.5 x 31.123457
    EXPECT_NEAR(field("VALOR_TOTAL_DIVERGENCIA"), 591.345683, 1e-9); // 19 x 31.123457

    openReport(50, 1);
    report.next();                                             // Costela: only a previous balance
    EXPECT_NEAR(field("VALOR_TOTAL_ANTERIOR"), 4511.25, 1e-9); // 100.25 x 45
    EXPECT_EQ(field("VALOR_TOTAL_OONTAGEM"), 0);
    // Nothing was counted, so the whole previous value is missing and the divergence is negative.
    EXPECT_NEAR(field("VALOR_TOTAL_DIVERGENCIA"), -4511.25, 1e-9);
    report.next(); // Linguiça: no average cost
    EXPECT_EQ(field("VALOR_UNITARIO"), 0);
    EXPECT_EQ(field("VALOR_TOTAL_ANTERIOR"), 0);
    EXPECT_EQ(field("VALOR_TOTAL_OONTAGEM"), 0);
    EXPECT_EQ(field("VALOR_TOTAL_DIVERGENCIA"), 0);
}

TEST_F(InventorySummaryTest, WithoutStockBaseDateTheEndOfCountingValues)
{
    openReport(51, 0);
    ASSERT_FALSE(report.eof());
    EXPECT_EQ(report.fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString(),
              QStringLiteral("Iniciado"));
    EXPECT_TRUE(report.fieldByName(QStringLiteral("DATA_BASE_ESTOQUE")).isNull());
    // Without a base date the balance stands at the end of counting, 16:00 on 20 June, and is not
    // moved to the end of that day.
    EXPECT_NEAR(field("DATA_SALDO_ANTERIOR"), day(2024, 6, 20, 16), 1e-9);
    EXPECT_DOUBLE_EQ(field("SALDO_ANTERIOR_KG"), 10);
    EXPECT_DOUBLE_EQ(field("CONTAGEM_KG"), 22);
    // Weight and units are compared separately: the counted weight is 12 kg higher while the
    // number of units is the same.
    EXPECT_DOUBLE_EQ(field("DIVERGENCIA_UN"), 0);
    // The cost of 2024-05-09 15:00 applies; the one of 2024-06-21 (after counting) does not.
    EXPECT_DOUBLE_EQ(field("VALOR_UNITARIO"), 99);
    EXPECT_DOUBLE_EQ(field("VALOR_TOTAL_OONTAGEM"), 22 * 99);
    report.next();
    EXPECT_TRUE(report.eof());
}

TEST_F(InventorySummaryTest, InventoryWithoutBalanceOrLabelsGivesNoRows)
{
    // The second call uses another basis, so the empty result does not hang on the price lookup.
    openReport(52, 0);
    EXPECT_TRUE(report.isEmpty());
    openReport(99, 4);
    EXPECT_TRUE(report.isEmpty());
}

// The labels of a whole inventory in one run: line after line in the report's order (product
// description), each line's as they were read, and nothing of other inventories.
TEST_F(InventorySummaryTest, LabelQueryListsTheInventorysBoxesLineByLineInReportOrder)
{
    db::Query caixas;
    for (const QString &line : inventory_summary::kCaixasSql)
        caixas.sql().add(line);
    // Runs the label query for one inventory and writes each box as line:box=weight. The query is
    // shared between the calls, so it is closed before the parameter changes.
    auto boxes = [&](double inventory) {
        caixas.close();
        caixas.paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(inventory);
        caixas.open();
        QStringList found;
        for (; !caixas.eof(); caixas.next()) {
            found.append(caixas.fieldByName(QStringLiteral("ID_INVENTARIO_PRODUTO")).asString() +
                         u':' + caixas.fieldByName(QStringLiteral("NUMERO_CAIXA")).asString() +
                         u'=' + caixas.fieldByName(QStringLiteral("PESO")).asString());
        }
        return found;
    };
    EXPECT_EQ(boxes(50),
              QStringList({"502:7005=15", "502:7006=16.5", "504:7007=10", "501:7001=19.5",
                           "501:7002=20.25", "501:7003=21", "501:7004=18.75"}));
    EXPECT_EQ(boxes(51), QStringList({"511:7008=22"}));
    EXPECT_EQ(boxes(52), QStringList());
    // The last run found no rows, yet the column names are still available.
    EXPECT_EQ(caixas.fieldNames(),
              QStringList({"ID_INVENTARIO_PRODUTO", "SEQUENCIAL_PRODUTO", "NUMERO_CAIXA", "PESO"}));
}

} // namespace
