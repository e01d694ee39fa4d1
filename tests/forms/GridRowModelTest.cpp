/*
 * Checks the model that sits between a QueryModel and a grid: its column layout, its tick boxes
 * and its custom painting. The query feeds rows, and GridRowModel maps its own column positions
 * onto the fields of rows through bindField. Changed values are kept in GridRowModel, while rows
 * keeps what was read. Tests set the columns, open a statement and then bind the fields, since a
 * position shows nothing until it is bound.
 */
#include "forms/GridRowModel.h"

#include "ItemFile.h"
#include "db/Query.h"
#include "forms/DataGrid.h"
#include "forms/QueryModel.h"

#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class GridRowModelTest : public ::testing::Test
{
protected:
    testsupport::HostFile host;
    db::Query query;
    forms::QueryModel rows{&query};
    forms::GridRowModel model{&rows};

    // The refresh comes after the open so that rows takes up the new result before fields are
    // bound to it.
    void open(const QString &sql)
    {
        query.sql().setText(sql);
        query.open();
        rows.refresh();
    }

    // A tick column, three data columns and a hidden one, as a multi-select grid has them.
    void fiveColumns()
    {
        // The -1 leaves a column without a field until bindField gives it one. A false in fourth
        // place hides the column, so c3 and flag start hidden and three of the five reach the
        // view.
        model.setColumns({{"sel", "", -1, true, true, true},
                          {"c1", "", -1},
                          {"c2", "", -1},
                          {"c3", "", -1, false},
                          {"flag", "", -1, false}});
    }
};

TEST_F(GridRowModelTest, ColumnsShowTheFieldsBoundByPosition)
{
    fiveColumns();
    open(QStringLiteral("SELECT 0 SEL, ID \"Código\", NOME, GRUPO FROM ITEM ORDER BY ID"));
    // Positions 0 to 3 take SEL, Código, NOME and GRUPO in that order. Position 4 then shares
    // field 3 with position 3, as two columns may show the same field.
    for (int p = 0; p < 4; ++p)
        model.bindField(p, p);
    model.bindField(4, 3);
    EXPECT_EQ(model.columnCount(), 3); // hidden columns do not reach the view
    EXPECT_EQ(model.rowCount(), 7);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), QStringLiteral("D'AGUA"));
    EXPECT_EQ(model.data(model.index(0, 0)), QVariant()); // a tick box shows no text
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole), QVariant(Qt::Unchecked));

    model.setColumnVisible(3, true);
    model.setColumnTitle(0, QStringLiteral("X"));
    ASSERT_EQ(model.columnCount(), 4);
    // Positions count hidden columns and view columns do not. With c3 shown, view column 3 is
    // position 3, while flag at position 4 is still hidden and maps to -1.
    EXPECT_EQ(model.positionOf(3), 3);
    EXPECT_EQ(model.viewColumnOf(4), -1);
    // An empty title falls back to the name of the bound field; a title that was set takes its
    // place.
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("GRUPO"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("X"));
    EXPECT_EQ(model.fieldName(1), QStringLiteral("Código"));

    // Binding to -1 takes the field away again, so the cell turns empty though the row still has a
    // NOME.
    model.bindField(2, -1);
    EXPECT_EQ(model.data(model.index(2, 2)), QVariant());
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
}

TEST_F(GridRowModelTest, TicksLiveInALocalCacheOverAForwardOnlyCursor)
{
    host.addBigTable(500);
    fiveColumns();
    rows.setFetchBatch(20);
    const qint64 before = query.rowsFetched();
    open(QStringLiteral("SELECT 0 SEL, N FROM BIG"));
    model.bindField(0, 0);
    model.bindField(1, 1);
    EXPECT_EQ(model.rowCount(), 20);

    EXPECT_TRUE(model.setData(model.index(3, 0), Qt::Checked, Qt::CheckStateRole));
    // Column 1 is no tick column, so the change is refused.
    EXPECT_FALSE(model.setData(model.index(3, 1), Qt::Checked, Qt::CheckStateRole));
    model.fetchMore({}); // reading on keeps the tick
    EXPECT_EQ(model.rowCount(), 40);
    EXPECT_EQ(model.value(3, 0), QVariant(qlonglong(1)));
    EXPECT_EQ(model.data(model.index(3, 0), Qt::CheckStateRole), QVariant(Qt::Checked));
    EXPECT_EQ(rows.value(3, 0), QVariant(qlonglong(0))); // what was read stays as read
    // Two batches of 20 make 40 rows; the limit leaves room for one row read ahead. Reading any
    // batch a second time would go over it.
    EXPECT_LE(query.rowsFetched() - before, 41);

    // Inverting every row reads the rest, once.
    model.setOnEveryRow(0, [](const QVariant &v) { return QVariant(qlonglong(1 - v.toInt())); });
    EXPECT_EQ(model.rowCount(), 500);
    // Row 3 was ticked, so 1 - 1 gives 0; row 499 was read during this call and goes from 0 to 1.
    // The inversion thus starts from the cached tick, not from the value read.
    EXPECT_EQ(model.value(3, 0), QVariant(qlonglong(0)));
    EXPECT_EQ(model.value(499, 0), QVariant(qlonglong(1)));
    EXPECT_LE(query.rowsFetched() - before, 501);

    query.open(); // read anew: the ticks go
    rows.refresh();
    // Row 4 stood at 1 after the inversion, so 0 here shows that the cache was emptied.
    EXPECT_EQ(model.value(4, 0), QVariant(qlonglong(0)));
}

TEST_F(GridRowModelTest, TheGridTicksByClickAndPaintsTheChosenColours)
{
    fiveColumns();
    open(QStringLiteral("SELECT 0 SEL, ID, NOME FROM ITEM ORDER BY ID"));
    for (int p = 0; p < 3; ++p)
        model.bindField(p, p);
    // Background depends on the selection and text colour on the row, so the two can be checked on
    // different cells of one picture.
    model.customDrawCell = [](forms::CellPaint &cell) {
        cell.background = cell.selected ? QColor(10, 36, 106) : Qt::white;
        cell.text = cell.row == 1 ? Qt::red : Qt::black;
    };
    forms::DataGrid grid;
    grid.setModel(&model);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    query.open(); // as a dialog does: open, then the grid reads
    grid.refresh();
    EXPECT_EQ(grid.queryModel(), &rows);
    EXPECT_EQ(grid.currentRow(), 0);

    const QRect tick = grid.visualRect(model.index(2, 0));
    // A click in the middle of the box has to turn the fetched 0 into 1 without a call to setData
    // by the test.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, tick.center());
    EXPECT_EQ(model.value(2, 0), QVariant(qlonglong(1)));
    grid.setCurrentIndex(model.index(2, 1));
    EXPECT_EQ(grid.currentValue(0), QVariant(qlonglong(1)));

    grid.setCurrentIndex(model.index(0, 1));
    const QImage shot = grid.viewport()->grab().toImage();
    const QRect selected = grid.visualRect(model.index(0, 1));
    // Two pixels in from the corner, the sample should hit background and not a letter.
    EXPECT_EQ(QColor(shot.pixel(selected.left() + 2, selected.top() + 2)), QColor(10, 36, 106));
    const QRect other = grid.visualRect(model.index(3, 1));
    EXPECT_EQ(QColor(shot.pixel(other.left() + 2, other.top() + 2)), QColor(Qt::white));
    // The red text of row 1 shows among its pixels.
    const QRect name = grid.visualRect(model.index(1, 2));
    bool red = false;
    for (int x = name.left(); x < name.right() && !red; ++x) {
        for (int y = name.top(); y < name.bottom() && !red; ++y) {
            const QColor c(shot.pixel(x, y));
            // Smoothed letter edges blend red with white, so the test accepts any clearly red
            // pixel instead of pure red. The loops stop at the first one.
            red = c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    }
    EXPECT_TRUE(red);
}

} // namespace
