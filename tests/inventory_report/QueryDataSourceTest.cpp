/*
 * Prints a small product report with nested label lists out of an SQLite database and checks where
 * each text lands on the page. SetUp wires two queries through data sources and pipelines into a
 * layout grouped by product, whose footer handler reopens the label query for the product just
 * printed. The tests decide whether the product query is open, print into the recording device and
 * read back the recorded texts and positions.
 */
#include "reports/QueryDataSource.h"
#include "TestSupport.h"
#include "base/FormatSettings.h"
#include "db/Database.h"
#include "db/Query.h"
#include "hostdb/OracleDialect.h"
#include "report/RecordingDevice.h"
#include "report/Report.h"
#include "report/SubReport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using report::Align;
using report::Band;

namespace {

// Products and their labels in a database, read through queries the way the inventory report
// reads them: the label query reopened by the product footer's handler.
class QueryReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Weights are looked up as printed text, so the decimal separator has to be fixed: under
        // pt_BR the value 13.25 comes out as "13,25".
        base::useLocaleSeparators(QStringLiteral("pt_BR"));
        const QString path = testsupport::tempDir() + QStringLiteral("/labels.db");
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &handle), SQLITE_OK);
        exec("CREATE TABLE PRODUTO(ID INTEGER, NOME VARCHAR2(40))");
        exec("CREATE TABLE CAIXA(PRODUTO INTEGER, NUMERO INTEGER, PESO NUMBER)");
        exec("INSERT INTO PRODUTO VALUES (1, 'Picanha'), (2, 'Cupim'), (3, 'Acém')");
        // Product 1 has two labels, one for each column of a single row; product 2 has none, which
        // gives the footer with an empty list.
        exec("INSERT INTO CAIXA VALUES (1, 101, 12.5), (1, 102, 13.25), (3, 301, 30)");
        database.attach(handle);

        products.sql().add(QStringLiteral("SELECT ID, NOME FROM PRODUTO ORDER BY ID"));
        labels.sql().add(QStringLiteral("SELECT NUMERO, PESO FROM CAIXA WHERE PRODUTO = :ID"));

        layout.setPaperSize(QSizeF(100, 100));
        layout.setMargins({10, 10, 10, 10});
        layout.setPipeline(&productRows);
        layout.detail().setHeight(5);
        layout.detail().addField(QStringLiteral("NOME"), QRectF(0, 0, 40, 4), font);
        report::Group &group = layout.addGroup(QStringLiteral("ID"));
        group.footer().setHeight(1);
        report::SubReport &list = group.footer().addSubReport(&labelRows, 0);
        // Columns start 0 and 40 from the left margin of 10, so labels 101 and 102 are expected at
        // x 10 and 50.
        list.setColumns({0, 40}, 40);
        list.detail().setHeight(4);
        list.detail().addField(QStringLiteral("NUMERO"), QRectF(0, 0, 15, 4), font);
        list.detail().addField(QStringLiteral("PESO"), QRectF(15, 0, 20, 4), font, Align::Right,
                               QStringLiteral("#,0.00"));
        // Runs before each product's footer: the query is closed, bound to the ID of the
        // pipeline's current row and opened again. Without this the list would not follow the
        // product.
        group.footer().beforePrint = [this](Band &) {
            labels.close();
            labels.paramByName(QStringLiteral("ID"))
                .setAsFloat(productRows.value(QStringLiteral("ID")).toDouble());
            labels.open();
        };
    }

    void TearDown() override
    {
        // Queries go before the connection and the raw handle last, because sqlite3_close refuses
        // a handle that still has unfinalized statements.
        products.close();
        labels.close();
        database.close();
        sqlite3_close(handle);
    }

    void exec(const char *sql)
    {
        ASSERT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), 0);
    }

    sqlite3 *handle = nullptr;
    hostdb::HostConnection database{QStringLiteral("Data_Base"), db::BackendKind::Sqlite};
    db::Query products;
    db::Query labels;
    // Sources refer to the queries and pipelines point to the sources, so each is declared after
    // what it uses and destroyed before it.
    report::QueryDataSource productSource{products};
    report::QueryDataSource labelSource{labels};
    report::Pipeline productRows{&productSource, QStringLiteral("PipelineProdutos")};
    report::Pipeline labelRows{&labelSource, QStringLiteral("PipelineCaixas")};
    report::Report layout;
    report::RecordingDevice device;
    const report::Font font{QStringLiteral("Arial"), 8};
};

TEST_F(QueryReport, closedQueryPrintsOneBlankPage)
{
    device.print(layout);
    ASSERT_EQ(device.pageCount(), 1);
    EXPECT_TRUE(device.document().pages[0].items.empty());
    EXPECT_FALSE(products.active()); // the pipeline never opens its dataset
}

TEST_F(QueryReport, eachProductListsItsOwnLabels)
{
    products.open();
    device.print(layout);

    const auto picanha = device.find(QStringLiteral("Picanha"));
    const auto cupim = device.find(QStringLiteral("Cupim"));
    const auto acem = device.find(QStringLiteral("Acém"));
    ASSERT_TRUE(picanha && cupim && acem);
    // Two labels side by side under the first product, none under the second.
    EXPECT_NEAR(device.find(QStringLiteral("101"))->box.x(), 10, 0.01);
    EXPECT_NEAR(device.find(QStringLiteral("101"))->box.y(), picanha->box.y() + 5, 0.01);
    EXPECT_NEAR(device.find(QStringLiteral("102"))->box.x(), 50, 0.01);
    EXPECT_TRUE(device.find(QStringLiteral("13,25")));
    // Picanha takes 5 for its line and 4 for one row of labels: the footer of height 1 grows to
    // hold the list. Cupim's empty list leaves that footer at 1, hence 5 + 1 below.
    EXPECT_NEAR(cupim->box.y(), picanha->box.y() + 5 + 4, 0.01);
    EXPECT_NEAR(acem->box.y(), cupim->box.y() + 5 + 1, 0.01);
    EXPECT_NEAR(device.find(QStringLiteral("301"))->box.y(), acem->box.y() + 5, 0.01);

    // The labels of a product line never show under another one, run after run.
    device.print(layout);
    // One of each after the second print: the recorder keeps the last run only, and the open
    // product query is read from its first row again.
    EXPECT_EQ(device.findAll(QStringLiteral("301")).size(), 1u);
    EXPECT_EQ(device.findAll(QStringLiteral("101")).size(), 1u);
}

} // namespace
