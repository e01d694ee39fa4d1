// The label rows of a report: one run of the label statement per pass over the report, whatever
// the number of product lines, each footer getting exactly its line's labels.
#include "InventoryReportFixture.h"

#include "RawDb.h"
#include "db/RoundTrips.h"

namespace inventoryreport {
namespace {

class LabelRowsTest : public InventoryReportTest
{
protected:
    // The boxes the rows hold after selecting a group of one row of the line's own product (the
    // fixture's line 50N holds product 10N, 511 product 101), as "number=weight".
    QStringList select(double line, qint64 count)
    {
        const qint64 product = line == 511 ? 101 : qint64(line) % 10 + 100;
        return select(line, {{product, count}});
    }

    QStringList select(double line, const std::vector<inventory_summary::CountedRow> &rows)
    {
        DS_Caixas->selectGroup(line, rows);
        QStringList boxes;
        for (DS_Caixas->first(); !DS_Caixas->eof(); DS_Caixas->next())
            boxes.append(QStringLiteral("%1=%2").arg(DS_Caixas->value(0).toString(),
                                                     DS_Caixas->value(1).toString()));
        return boxes;
    }
};

// Inventory 50 in the statement's order: 502 Alcatra, 504 Linguiça, 501 Picanha; 503 Costela
// has none. The footers ask in other orders too (lines of one description, a report produced
// again, the same footer laid out twice), and a line counted without labels asks nothing.
TEST_F(LabelRowsTest, EachLineGetsItsLabelsInAnyOrderFromOneRunPerPass)
{
    const QStringList alcatra = {"7005=15", "7006=16.5"};
    const QStringList linguica = {"7007=10"};
    const QStringList picanha = {"7001=19.5", "7002=20.25", "7003=21", "7004=18.75"};
    struct Ask
    {
        double line;
        qint64 count;
        QStringList boxes;
    };
    struct Case
    {
        const char *name;
        std::vector<Ask> asks;
        long runs; // executions: runs over the inventory and lines read apart
        int apart = 0;
    };
    const Case cases[] = {
        {"report order",
         {{502, 2, alcatra}, {503, 0, {}}, {504, 1, linguica}, {501, 4, picanha}},
         1},
        {"a later line first, the earlier one waits",
         {{501, 4, picanha}, {502, 2, alcatra}, {504, 1, linguica}},
         1},
        {"the same footer twice", {{502, 2, alcatra}, {502, 2, alcatra}, {504, 1, linguica}}, 1},
        {"produced again from the first line",
         {{502, 2, alcatra},
          {504, 1, linguica},
          {501, 4, picanha},
          {502, 2, alcatra},
          {504, 1, linguica}},
         2},
        {"no line with labels", {{503, 0, {}}}, 0},
        // The preview's first page: a run for no line (its errors come before the page), two
        // lines apart, then the run, which also brings them back when the report is produced
        // again.
        {"the first lines apart",
         {{502, 2, alcatra},
          {503, 0, {}},
          {504, 1, linguica},
          {501, 4, picanha},
          {502, 2, alcatra},
          {504, 1, linguica}},
         4,
         2},
        {"more lines apart than there are", {{502, 2, alcatra}, {501, 4, picanha}}, 3, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DS_Caixas->setInventory(50);
        db::RoundTrips counted;
        DS_Caixas->readFirstLinesApart(c.apart);
        for (const Ask &ask : c.asks)
            EXPECT_EQ(select(ask.line, ask.count), ask.boxes) << ask.line;
        EXPECT_EQ(counted.executions(), c.runs);
    }
}

// A box read under the wrong line: line 501 (Picanha) also counts box 7010 of Costela, whose row
// sorts apart from Picanha's, next to line 503. Each group lists the boxes its own rows counted,
// each once, whether the rows sort apart or come together, read in the run or apart.
TEST_F(LabelRowsTest, AGroupListsTheBoxesOfItsOwnRowsOnly)
{
    {
        RawDb raw(path);
        raw.exec("INSERT INTO QUELA_PCP__LOTE_ENTRADA_DTBASE VALUES (10, 7010, 12.5, 103)");
        raw.exec("INSERT INTO QUELA_PCP__INVENTARIO_CONTAGEM VALUES (501, 10)");
    }
    const QStringList picanha = {"7001=19.5", "7002=20.25", "7003=21", "7004=18.75"};
    for (const int apart : {0, 1, 12}) {
        SCOPED_TRACE(apart);
        DS_Caixas->setInventory(50);
        DS_Caixas->readFirstLinesApart(apart);
        EXPECT_EQ(select(502, 2), QStringList({"7005=15", "7006=16.5"}));
        EXPECT_EQ(select(501, {{103, 1}}), QStringList({"7010=12.5"}));
        EXPECT_EQ(select(503, {}), QStringList());
        EXPECT_EQ(select(504, 1), QStringList({"7007=10"}));
        EXPECT_EQ(select(501, {{101, 4}}), picanha);
        // Both rows in one group: the boxes of each, in the rows' order.
        EXPECT_EQ(select(501, {{101, 4}, {103, 1}}), picanha + QStringList({"7010=12.5"}));
    }
}

// A report on another inventory forgets the labels of the last one.
TEST_F(LabelRowsTest, ANewInventoryStartsAfresh)
{
    DS_Caixas->setInventory(50);
    EXPECT_EQ(select(501, 4).size(), 4);
    DS_Caixas->setInventory(51);
    EXPECT_EQ(select(511, 1), QStringList({"7008=22"}));
    EXPECT_EQ(select(501, 4), QStringList());
}

} // namespace
} // namespace inventoryreport
