/*
 * Prints the fixture's inventories through both report layouts and checks what the recording
 * device received: texts, boxes, alignments, fonts and pages. Each printing test picks an
 * inventory and a basis, where basis 4 selects the layout without values and 0 to 3 the one with
 * them, and then looks the formatted texts up by their content. Expected positions are written
 * relative to the margins and shifted by kLeft and kTop, because the device measures from the
 * paper's edge. Numbers are compared as printed, so rounding and the pt_BR separators are part of
 * what is checked.
 */
#include "InventoryReportFixture.h"

#include "report/SubReport.h"

#include <QDate>

using report::Align;
using report::Font;

namespace inventoryreport {
namespace {

// Expected place of one text. For a centred text x is neither edge but the middle of the box, and
// the test that uses such entries has to compare it itself.
struct Placed
{
    const char *text;
    double x;   // left edge, or right edge for right-aligned texts, from the left margin
    double row; // from the band top
    Align align;
    Font font;
};

const Font kItalic8{QStringLiteral("Arial"), 8, Font::Italic};
const Font kBold8{QStringLiteral("Arial"), 8, Font::Bold};
const Font kRegular8{QStringLiteral("Arial"), 8};

// Checks a text on the first page. Adding row to kTop alone makes this fit only bands that start
// at the top margin, such as the page header. Any alignment other than Right is measured at the
// left edge. A text that is not found ends this function but not the calling test, so the
// remaining texts are still checked.
void expectPlaced(const report::RecordingDevice &device, const Placed &p)
{
    SCOPED_TRACE(p.text);
    const auto t = device.find(QString::fromUtf8(p.text), 0);
    ASSERT_TRUE(t);
    const double edge = p.align == Align::Right ? t->box.right() : t->box.left();
    EXPECT_NEAR(edge, kLeft + p.x, kTolerance);
    EXPECT_NEAR(t->box.top(), kTop + p.row, kTolerance);
    EXPECT_EQ(t->align, p.align);
    EXPECT_EQ(t->font, p.font);
}

// The header of inventory 50, the same in both layouts except the column groups.
TEST_F(InventoryReportTest, HeaderTextsStandAtTheirPlaces)
{
    const Placed common[] = {
        {"Sumário de Inventário", 283.1, 3.7, Align::Right, {"Arial", 14, Font::Bold}},
        {"Inventário:", 18.0, 12.2, Align::Right, kItalic8},
        {"50", 18.3, 12.2, Align::Left, kItalic8},
        {"Data:", 47.9, 12.2, Align::Left, kItalic8},
        {"10/05/2024", 56.2, 12.2, Align::Left, kItalic8},
        {"Data Início Contagem:", 254.8, 12.2, Align::Right, kItalic8},
        {"10/05/2024 08:00", 255.1, 12.2, Align::Left, kItalic8},
        {"Situação:", 18.0, 16, Align::Right, kItalic8},
        {"Finalizado", 18.3, 16, Align::Left, kItalic8},
        {"Data Fim Contagem:", 254.8, 16, Align::Right, kItalic8},
        {"10/05/2024 17:30", 255.1, 16, Align::Left, kItalic8},
        {"Almoxarifado:", 18.0, 20.1, Align::Right, kItalic8},
        {"10 - Câmara Teste", 18.3, 20.1, Align::Left, kItalic8},
        {"Data Base:", 18.0, 30.7, Align::Right, kItalic8},
        {"09/05/2024", 18.3, 30.7, Align::Left, kItalic8},
        {"Produto", 13.0, 40.5, Align::Right, kRegular8},
        {"Descrição", 14.3, 40.5, Align::Left, kRegular8},
    };
    struct LayoutCase
    {
        const char *name;
        int basis;
        std::vector<Placed> columns;
    };
    // The x of a centred title is the midpoint of the two edges of its column group: 132.6 and
    // 183.4 give 158.
    const LayoutCase cases[] = {
        {"quantities only",
         4,
         {{"Saldo Anterior", (132.6 + 183.4) / 2, 34.4, Align::Center, kBold8},
          {"Variação", (233.6 + 284.4) / 2, 34.4, Align::Center, kBold8}}},
        {"with values",
         0,
         {{"Valor Un.", 111.9, 40.5, Align::Right, kRegular8},
          {"Saldo Anterior", (113.5 + 170.9) / 2, 34.4, Align::Center, kBold8},
          {"Etiquetas Lidas", (170.6 + 228.0) / 2, 34.4, Align::Center, kBold8}}},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        print(50, c.basis);
        for (const Placed &p : common)
            expectPlaced(device, p);
        for (const Placed &p : c.columns) {
            // expectPlaced would compare the left edge of a centred text with its midpoint, so
            // these are measured at the box centre here.
            if (p.align != Align::Center) {
                expectPlaced(device, p);
                continue;
            }
            const auto t = find(QString::fromUtf8(p.text), 0);
            ASSERT_TRUE(t) << p.text;
            EXPECT_NEAR(t->box.center().x(), kLeft + p.x, kTolerance) << p.text;
            EXPECT_NEAR(t->box.top(), kTop + p.row, kTolerance) << p.text;
            EXPECT_EQ(t->font, p.font) << p.text;
        }
        // Footer: the firm, the database user, the production date and the page.
        const double footerTop = 210.079 - 8.89 - 5.027 + 0.5;
        for (const char *text : {"MORVELIX Software", "Usuário:", "QUELA", "Emissão:", "Página:"})
            EXPECT_NEAR(find(QString::fromUtf8(text), 0)->box.top(), footerTop, kTolerance) << text;
        EXPECT_NEAR(find("MORVELIX Software")->box.left(), kLeft, kTolerance);
        EXPECT_NEAR(find("Usuário:")->box.right(), kLeft + 88.1, kTolerance);
        EXPECT_NEAR(find("QUELA")->box.left(), kLeft + 88.4, kTolerance);
        EXPECT_NEAR(find(QDate::currentDate().toString("dd/MM/yyyy"))->box.left(), kLeft + 239.4,
                    kTolerance);
        // The same "1" may also stand in a line or total; the page number in the footer is the
        // last one recorded.
        const auto pageNo = device.findAll("1");
        ASSERT_FALSE(pageNo.empty());
        EXPECT_NEAR(pageNo.back().box.right(), kLeft + 282.6, kTolerance);
        EXPECT_NEAR(pageNo.back().box.top(), footerTop, kTolerance);
        EXPECT_EQ(device.items(0, report::DisplayItem::Kind::Rect).size(), 3u);
    }
}

// Inventory 50 in description order, as the report query tests add it up by hand; the totals
// of the variation are counted minus previous.
TEST_F(InventoryReportTest, LinesInDescriptionOrderWithTotals)
{
    print(50, 4);
    // Tops are measured on each page separately, so rising tops prove the order of the lines only
    // while they all share one page.
    ASSERT_EQ(device.pageCount(), 1);
    const char *order[] = {"Alcatra Bovina Resfriada", "Costela Suína Congelada",
                           "Linguiça Toscana", "Picanha Bovina Resfriada"};
    double previousTop = 0;
    for (const char *description : order) {
        const auto t = find(QString::fromUtf8(description));
        ASSERT_TRUE(t) << description;
        EXPECT_GT(t->box.top(), previousTop) << description;
        EXPECT_NEAR(t->box.left(), kLeft + 14.3, kTolerance);
        previousTop = t->box.top();
    }
    // Costela: only a previous balance, so its variation is the balance negated.
    const double costela = find("Costela Suína Congelada")->box.top();
    struct Cell
    {
        const char *text;
        double right;
    };
    // Searching by text alone could hit another line, so each cell must also stand level with
    // Costela's description.
    for (const Cell &cell : {Cell{"100,25", 178.3}, Cell{"-100,25", 280.2}, Cell{"-5", 254.5}}) {
        const auto t = find(cell.text);
        ASSERT_TRUE(t) << cell.text;
        EXPECT_NEAR(t->box.top(), costela, kTolerance) << cell.text;
        EXPECT_NEAR(t->box.right(), kLeft + cell.right, kTolerance) << cell.text;
    }
    // Totals: previous 172.75 kg in 9 boxes, read 121 kg in 7, so -51.75 kg and -2 boxes.
    const Cell totals[] = {{"9", 152.1},      {"172,75", 178.3}, {"7", 202.4},
                           {"121,00", 229.1}, {"-2", 254.5},     {"-51,75", 280.2}};
    // The totals are printed after the lines, so the last match is the total even where a line
    // shows the same text; the bold font confirms it.
    for (const Cell &cell : totals) {
        const auto t = device.findAll(cell.text).back();
        EXPECT_NEAR(t.box.right(), kLeft + cell.right, kTolerance) << cell.text;
        EXPECT_EQ(t.font, kBold8) << cell.text;
    }
}

TEST_F(InventoryReportTest, ValueColumnsAndTheirTotals)
{
    // Product cost: Alcatra 25.5, Picanha 31.123457; Costela and Linguiça have none.
    print(50, 0);
    const double picanha = find("Picanha Bovina Resfriada")->box.top();
    struct Cell
    {
        const char *text;
        double right;
    };
    // The variation is worked out from unrounded values: 19 x 31.123457 = 591.3457 prints as
    // 591,35, while subtracting the two printed amounts, 2.474,31 - 1.882,97, would give 591,34.
    const Cell line[] = {{"31,12", 111.9},  {"60,500", 148.2},   {"1.882,97", 168.8},
                         {"79,500", 205.8}, {"2.474,31", 226.5}, {"19,000", 262.7},
                         {"591,35", 282.3}};
    for (const Cell &cell : line) {
        const auto t = find(cell.text);
        ASSERT_TRUE(t) << cell.text;
        EXPECT_NEAR(t->box.top(), picanha, kTolerance) << cell.text;
        EXPECT_NEAR(t->box.right(), kLeft + cell.right, kTolerance) << cell.text;
    }
    // Value totals sum the lines: read 31.5 x 25.5 + 79.5 x 31.123457; no total of unit values.
    const Cell totals[] = {{"1.882,97", 168.8}, {"3.277,56", 226.5}, {"1.394,60", 282.3},
                           {"172,750", 148.2},  {"121,000", 205.0},  {"-51,750", 262.7}};
    for (const Cell &cell : totals) {
        const auto t = device.findAll(cell.text).back();
        EXPECT_NEAR(t.box.right(), kLeft + cell.right, kTolerance) << cell.text;
        EXPECT_EQ(t.font, kBold8) << cell.text;
    }
    EXPECT_EQ(device.findAll("31,12").size(), 1u);
}

// Minus 1234.5 kg under pt_BR, with two decimals without values and three with them.
TEST_F(InventoryReportTest, NegativeWeightsKeepTheirMinusAndSeparators)
{
    struct FormatCase
    {
        const char *name;
        int basis;
        const char *text;
        double right;
    };
    const FormatCase cases[] = {{"quantities only", 4, "-1.234,50", 280.2},
                                {"with values", 3, "-1.234,500", 262.7}};
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(c.name);
        print(53, c.basis);
        const auto lines = device.findAll(c.text);
        // That total is 110 - 1234.5 = -1124.5, a different text, which leaves Costela's cell as
        // the single match.
        ASSERT_EQ(lines.size(), 1u); // the total adds Linguiça's 110 kg read
        EXPECT_NEAR(lines.front().box.right(), kLeft + c.right, kTolerance);
        EXPECT_EQ(lines.front().font, Font("Arial", 7));
        EXPECT_EQ(lines.front().align, Align::Right);
    }
}

TEST_F(InventoryReportTest, LabelsSixToARowUnderTheirProductOnlyWhenWanted)
{
    for (int basis : {4, 0}) {
        SCOPED_TRACE(basis);
        // The end of the previous turn left this false.
        labelsWanted = true;
        print(53, basis);
        // The footers ask for labels for both products in print order, including Costela, which
        // has none.
        EXPECT_EQ(reopened, QList<double>({531, 532}));
        const auto linguica = find("Linguiça Toscana");
        ASSERT_TRUE(linguica);
        // From the top of the description text to the top of the first label row is 4.527 in all.
        const double cellsTop = linguica->box.top() - 0.8 + 4.498 + 0.3 + 0.529;
        // The remainder by 6 gives the column and the quotient the row. Box 8008 has k = 7, so
        // column 1 and row 1: its number starts 32.896 + 0.5 = 33.396 from the left margin, one
        // row step of 3.704 below the first row, and its weight 17,25 ends at 32.896 + 31.8 =
        // 64.696.
        for (int k = 0; k < 8; ++k) {
            const auto box = find(QString::number(8001 + k));
            ASSERT_TRUE(box) << k;
            EXPECT_NEAR(box->box.left(), kLeft + 32.896 * (k % 6) + 0.5, 0.01) << k;
            EXPECT_NEAR(box->box.top(), cellsTop + 3.704 * (k / 6), kTolerance) << k;
            const auto weight = find(QStringLiteral("%1,25").arg(10 + k));
            ASSERT_TRUE(weight) << k;
            EXPECT_NEAR(weight->box.right(), kLeft + 32.896 * (k % 6) + 31.8, 0.01) << k;
        }
        // Costela has no labels: nothing between its line and Linguiça's.
        EXPECT_NEAR(linguica->box.top() - find("Costela Suína Congelada")->box.top(), 4.498 + 3.969,
                    kTolerance);

        labelsWanted = false;
        // Taken before the print, so that an unchanged count afterwards shows that the label query
        // fetched nothing, not merely that the labels stayed off the page.
        const qint64 fetched = Q_Caixas->rowsFetched();
        print(53, basis);
        EXPECT_TRUE(reopened.isEmpty());
        EXPECT_FALSE(find("8001"));
        EXPECT_EQ(Q_Caixas->rowsFetched(), fetched);
    }
}

// Picanha with 150 labels does not fit below Alcatra with its 150: ppReport moves it whole to
// the next page, ppReportValor starts it on the first page and goes on on the next.
TEST_F(InventoryReportTest, ProductGroupsStayTogetherOnlyWithoutValues)
{
    // At six to a row 150 labels take 25 rows, 25 x 3.704 = 92.6 high, so two products need 185.2
    // for labels alone. The margins leave 194.839, and the header's column titles already stand
    // 40.5 down. Pages count from 0, and the first and last box, 90001 and 90150, show where
    // Picanha's list begins and ends.
    print(54, 4);
    ASSERT_EQ(device.pageCount(), 2);
    EXPECT_EQ(find("Alcatra Bovina Resfriada")->page, 0);
    EXPECT_EQ(find("Picanha Bovina Resfriada")->page, 1);
    EXPECT_EQ(find("90001")->page, 1);
    EXPECT_EQ(find("90150")->page, 1);

    print(54, 0);
    ASSERT_EQ(device.pageCount(), 2);
    EXPECT_EQ(find("Picanha Bovina Resfriada")->page, 0);
    EXPECT_EQ(find("90001")->page, 0);
    EXPECT_EQ(find("90150")->page, 1);
    // Every page has its header and footer.
    EXPECT_EQ(device.findAll("Sumário de Inventário").size(), 2u);
    EXPECT_EQ(device.findAll("MORVELIX Software").size(), 2u);
}

TEST_F(InventoryReportTest, StockBaseDateOnlyWhenTheInventoryHasOne)
{
    // Each layout prints inventory 51 first and 50 next, so a label hidden for one print must come
    // back for the other. Finding "Iniciado" shows that the header of 51 was printed at all,
    // without which the missing label would prove nothing.
    for (int basis : {4, 1}) {
        SCOPED_TRACE(basis);
        print(51, basis);
        EXPECT_FALSE(find("Data Base:"));
        EXPECT_TRUE(find("Iniciado"));
        print(50, basis);
        EXPECT_TRUE(find("Data Base:"));
    }
}

TEST_F(InventoryReportTest, NoRowsGiveOneBlankPage)
{
    // One basis for each layout; neither header nor footer texts may appear when the query returns
    // no rows.
    for (int basis : {4, 2}) {
        print(52, basis, 1);
        ASSERT_EQ(device.pageCount(), 1);
        EXPECT_TRUE(device.texts(0).empty());
        EXPECT_TRUE(device.items(0, report::DisplayItem::Kind::Line).empty());
    }
}

TEST_F(InventoryReportTest, PageAndOutputSettings)
{
    for (report::Report *layout : {&layouts->ppReport, &layouts->ppReportValor}) {
        SCOPED_TRACE(layout->objectName().toStdString());
        EXPECT_EQ(layout->pageSize(), QSizeF(296.863, 210.079));
        // The page width less both side margins: 296.863 - 2 x 6.35 = 284.163.
        EXPECT_NEAR(layout->printableWidth(), 284.163, 1e-9);
        EXPECT_EQ(layout->margins().bottom, 8.89);
        EXPECT_EQ(layout->printerSettings().jobName, QStringLiteral("Report"));
        EXPECT_TRUE(layout->allowPrintToFile());
        EXPECT_EQ(layout->defaultFileName(), QStringLiteral("($MyDocuments)\\Report.pdf"));
        EXPECT_EQ(layout->groups().size(), 1u);
        EXPECT_EQ(layout->groups().front()->breakField(), QStringLiteral("ID_INVENTARIO_PRODUTO"));
    }
    // This setting is what lets Picanha's list split across pages in one layout and not in the
    // other.
    EXPECT_TRUE(layouts->ppReport.groups().front()->keepTogether());
    EXPECT_FALSE(layouts->ppReportValor.groups().front()->keepTogether());
    // Addresses are compared, so layoutFor must hand back the member itself; an equal copy would
    // fail.
    EXPECT_EQ(&layouts->layoutFor(inventory_summary::NaoListar), &layouts->ppReport);
    for (int basis : {0, 1, 2, 3})
        EXPECT_EQ(&layouts->layoutFor(inventory_summary::PriceBasis(basis)),
                  &layouts->ppReportValor);
}

} // namespace
} // namespace inventoryreport
