/*
 * Checks the count and sum footers of both grid kinds against a 1,500-row SQLite table. Rows
 * travel from the RawDb file through the attached connection and the query into a QueryModel,
 * which the grid and its footer read. Each test opens the query and then refreshes the grid before
 * it looks at the footer. Expected texts depend on the format settings that the fixture installs
 * for its lifetime.
 */
#include "forms/GridFooter.h"
#include "RawDb.h"
#include "base/FormatSettings.h"
#include "db/Query.h"
#include "forms/DataGrid.h"
#include "forms/QueryModel.h"
#include "forms/TableGrid.h"
#include "hostdb/OracleDialect.h"

#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// 1,500 rows of N, read 64 at a time as a view scrolls.
class FooterTest : public ::testing::Test
{
protected:
    FooterTest()
    {
        file.exec(QStringLiteral("CREATE TABLE BIG(N INTEGER, NOME VARCHAR2(10))"));
        file.exec(QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s"
                                 " WHERE n < 1500) INSERT INTO BIG SELECT n, 'x' FROM s"));
        database.attach(file.handle());
        query.sql().add(QStringLiteral("SELECT N, NOME FROM BIG ORDER BY N"));
        // With this separator the ",0" format turns 1500 into "1.500", whatever the machine's
        // locale.
        settings.thousandSeparator = u'.';
        base::useFormatSettings(&settings);
    }
    ~FooterTest() override
    {
        // The settings were installed by address and are a member, so they are withdrawn before
        // the member is destroyed. The model likewise lets go of the query before the database
        // closes.
        base::useFormatSettings(nullptr);
        model.setQuery(nullptr);
        database.close();
    }

    // Order matters: members are destroyed from the last to the first, so the model goes before
    // its query and the file outlasts the connection using its handle.
    RawDb file;
    hostdb::HostConnection database{QStringLiteral("Data_Base"), db::BackendKind::Sqlite};
    db::Query query{QStringLiteral("Data_Base")};
    forms::QueryModel model{&query};
    base::FormatSettings settings = base::formatSettings();
};

TEST_F(FooterTest, CountsAndSumsEveryRowOfADataGrid)
{
    forms::DataGrid grid;
    grid.setModel(&model);
    forms::GridFooter footer(&grid);
    footer.addSummary(0, forms::GridFooter::Kind::Count, QStringLiteral("Total:,0"));
    footer.addSummary(1, forms::GridFooter::Kind::Sum, QStringLiteral(",0"));
    EXPECT_EQ(footer.text(0), QStringLiteral("Total:0"));

    query.open();
    grid.refresh();
    EXPECT_EQ(footer.text(0), QStringLiteral("Total:1.500"));
    // The count covers the whole result, so by now the model holds all the rows and not just the
    // first batch.
    EXPECT_EQ(model.rowCount(), 1500);

    // Reopened on fewer rows: the footer follows.
    query.close();
    query.sql().set(0, QStringLiteral("SELECT N, NOME FROM BIG WHERE N <= 3"));
    query.open();
    grid.refresh();
    EXPECT_EQ(footer.text(0), QStringLiteral("Total:3"));
    EXPECT_EQ(footer.text(1), QStringLiteral("0")); // text sums as nothing
}

TEST_F(FooterTest, TableGridShowsTheDescribedColumnsWithCaptionsAndCounts)
{
    forms::TableGrid grid;
    grid.resize(400, 200);
    grid.setModel(&model);
    // Columns are added before the query opens and in the reverse of the SELECT order. NOME is the
    // second field but must appear first, hence visual index 0 below.
    grid.addColumn(QStringLiteral("colNome"), QStringLiteral("Nome"), QStringLiteral("NOME"), 80);
    grid.addColumn(QStringLiteral("colN"), QStringLiteral("Número"), QStringLiteral("N"), 0);
    grid.addFooterCount(QStringLiteral("NOME"), QStringLiteral("Total:,0"));
    query.open();
    grid.refresh();

    QHeaderView *titles = grid.view()->horizontalHeader();
    const int nome = grid.columnOf(QStringLiteral("NOME"));
    EXPECT_EQ(titles->visualIndex(nome), 0);
    EXPECT_EQ(titles->sectionSize(nome), 80);
    EXPECT_EQ(grid.view()->model()->headerData(nome, Qt::Horizontal).toString(),
              QStringLiteral("Nome"));
    // Rows count from zero, so row 2 of the result ordered by N holds 3.
    EXPECT_EQ(grid.cellText(2, QStringLiteral("N")), QStringLiteral("3"));
    EXPECT_EQ(grid.footer()->text(nome), QStringLiteral("Total:1.500"));
}

} // namespace
