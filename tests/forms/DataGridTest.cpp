/*
 * Checks that the query model reads an open query in batches, keeps the rows it has passed, and
 * stops when a row fails or the query was opened again behind it, and that the grid names the
 * clicked field. Each test opens a query, hides a field if it needs to, and then calls refresh for
 * the columns and the first batch. A fetch error goes to the exception handler installed by the
 * fixture, which stores it as text.
 */
#include "forms/DataGrid.h"

#include "ItemFile.h"
#include "base/FormatSettings.h"
#include "db/Query.h"
#include "forms/AppExceptions.h"
#include "forms/QueryModel.h"

#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// FALHA(x) fails the statement at the row where x is 5.
void failAtFive(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Other values come back unchanged; the length -1 makes SQLite read the message up to its
    // terminator.
    if (sqlite3_value_int(argv[0]) == 5)
        sqlite3_result_error(ctx, "falha na linha 5", -1);
    else
        sqlite3_result_int(ctx, sqlite3_value_int(argv[0]));
}

class DataGridTest : public ::testing::Test
{
protected:
    testsupport::HostFile host;
    db::Query query;
    QStringList errors;

    void SetUp() override
    {
        base::useLocaleSeparators(QStringLiteral("pt_BR"));
        forms::setExceptionHandler(
            [this](const std::exception_ptr &e) { errors.append(forms::exceptionText(e)); });
    }
    // The handler captures this fixture, so it must not outlive the test.
    void TearDown() override { forms::setExceptionHandler({}); }

    void open(const QString &sql)
    {
        query.sql().setText(sql);
        query.open();
    }
};

TEST_F(DataGridTest, ReadsOnlyWhatIsAskedFor)
{
    host.addBigTable(1000);
    open(QStringLiteral("SELECT N FROM BIG ORDER BY N"));
    forms::QueryModel model(&query);
    model.setFetchBatch(50);
    // Taken after open, so that a row the query may read on opening is not counted as the model's.
    const qint64 before = query.rowsFetched();
    model.refresh();
    EXPECT_EQ(model.rowCount(), 50);
    EXPECT_EQ(query.rowsFetched() - before, 50);
    EXPECT_TRUE(model.canFetchMore({}));

    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_TRUE(model.fetchTo(2)); // already held: nothing read
    EXPECT_EQ(query.rowsFetched() - before, 100);
    EXPECT_EQ(model.value(99, 0), QVariant(qlonglong(100)));

    // Row 5000 does not exist: the model reads on to the end, returns false and holds all 1000
    // rows.
    EXPECT_FALSE(model.fetchTo(5000));
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.value(0, 0), QVariant(qlonglong(1))); // rows already passed stay readable
}

TEST_F(DataGridTest, ColumnsAreTheVisibleFieldsByTheirOwnNames)
{
    open(QStringLiteral("SELECT ROWID, ID \"Código\", NOME, 12.5 PESO "
                        "FROM ITEM ORDER BY ID"));
    // ROWID stays field 0 though hidden, so column 0 shows field 1, and there are three columns
    // for four fields. value takes a field index, whereas data and headerData take columns.
    query.field(0).setVisible(false);
    forms::QueryModel model(&query);
    model.refresh();
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.fieldCount(), 4);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOME"));
    EXPECT_EQ(model.fieldIndex(0), 1);
    EXPECT_EQ(model.value(2, 0), QVariant(qlonglong(3))); // the hidden field is kept
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("12,5"));
    EXPECT_EQ(model.data(model.index(4, 1)).toString(), QString()); // null
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    // The time is left out when it is exactly midnight, as for a plain date.
    EXPECT_EQ(forms::QueryModel::displayText(QDateTime(QDate(2026, 12, 15), QTime(12, 0))),
              QStringLiteral("15/12/2026 12:00:00"));
    EXPECT_EQ(forms::QueryModel::displayText(QDateTime(QDate(2026, 12, 15), QTime(0, 0))),
              QStringLiteral("15/12/2026"));
}

TEST_F(DataGridTest, TitleClickNamesTheFieldAndTitlesAreBold)
{
    open(QStringLiteral("SELECT ROWID, ID \"Código\", NOME \"Descrição\" FROM ITEM"));
    query.field(0).setVisible(false);
    forms::QueryModel model(&query);
    forms::DataGrid grid;
    grid.setModel(&model);
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.refresh();
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(grid.currentValue(0), QVariant(qlonglong(1)));
    EXPECT_TRUE(grid.horizontalHeader()->font().bold());

    QStringList clicked;
    QObject::connect(&grid, &forms::DataGrid::titleClicked,
                     [&](const QString &name) { clicked.append(name); });
    QHeaderView *titles = grid.horizontalHeader();
    // Section 1 stands for field 2, because ROWID is hidden; the click lands in its middle, away
    // from the edges that resize columns.
    const QPoint second(titles->sectionViewportPosition(1) + titles->sectionSize(1) / 2,
                        titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(clicked, QStringList{QStringLiteral("Descrição")});
}

TEST_F(DataGridTest, AFailingRowReachesTheHookAndKeepsWhatWasRead)
{
    sqlite3_create_function(host.db, "FALHA", 1, SQLITE_UTF8, nullptr, failAtFive, nullptr,
                            nullptr);
    open(QStringLiteral("SELECT ID, FALHA(ID) F FROM ITEM")); // no sort: rows stream
    forms::QueryModel model(&query);
    model.setFetchBatch(2);
    model.refresh(); // rows 1 and 2
    EXPECT_TRUE(errors.isEmpty());
    // With 2 rows held, this call adds rows 3 and 4 before row 5 fails. The error is not thrown at
    // the caller, and the model then reports nothing more to fetch, so a view does not keep
    // asking.
    model.fetchMore({}); // as a view would, from the event loop: row 5 fails
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("falha na linha 5"))) << errors[0].toStdString();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_FALSE(model.canFetchMore({}));
}

TEST_F(DataGridTest, ACursorReopenedElsewhereIsNotMixedIn)
{
    open(QStringLiteral("SELECT ID FROM ITEM ORDER BY ID"));
    forms::QueryModel model(&query);
    model.setFetchBatch(3);
    model.refresh();
    // Opening again puts the cursor back at the first row. Reading on would append ID 1 after the
    // three rows held, so the model refuses to fetch.
    query.open(); // someone else ran it again
    EXPECT_FALSE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 3);
    query.close();
    model.refresh();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

} // namespace
