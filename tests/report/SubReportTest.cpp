/*
 * Tests a subreport laid out as a grid of cells inside a group footer. The fixture ties a second
 * pipeline over an in-memory label table to the footer, and a hook refills that table for each
 * closing group, so a test only sets the label count per group, adds product rows and prints to
 * the recording device. The assertions compare recorded positions and pages with sums of the
 * design heights, so a height changed in the fixture must change in them too.
 */
#include "ReportFixture.h"

using report::Align;
using report::Band;
using report::LineElement;

namespace {

constexpr double tolerance = 0.01;
const std::vector<double> columnLefts{0, 32.896, 65.791, 98.687, 131.582, 164.478};

// The label list of the inventory summary: a product group whose footer lists the labels of
// the product, six cells to a line.
class SubReportLayout : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        report.setPaperSize(QSizeF(210.079, 296.863));
        report.setOrientation(report::Orientation::Landscape);
        // The checks below put the top and left of the body at 6.35 and its bottom at 210.079 -
        // 8.89 = 201.189, so the second value acts as the bottom margin.
        report.setMargins({6.35, 8.89, 6.35, 6.35});
        report.detail().setHeight(4.498);
        report.detail().addField(QStringLiteral("NAME"), QRectF(14.3, 0.8, 79.1, 3.4), font);
        report::Group &group = report.addGroup(QStringLiteral("G"));
        group.setKeepTogether(true);
        group.footer().setHeight(3.969);
        sub = &group.footer().addSubReport(&labelPipeline, 0.3);
        sub->setColumns(columnLefts, 32.896);
        sub->title().setHeight(0.529);
        // The width is read at this moment, so paper, orientation and margins have to be set
        // before it.
        sub->title().addLine(QRectF(0, 0, report.printableWidth(), 0.529), LineElement::Edge::Top,
                             0.5);
        Band &cell = sub->detail();
        cell.setHeight(3.704);
        cell.addField(QStringLiteral("NUMERO_CAIXA"), QRectF(0.5, 0, 19.6, 3.704), font);
        cell.addField(QStringLiteral("PESO"), QRectF(20.6, 0, 11.2, 3.704), font, Align::Right,
                      QStringLiteral("#,0.00"));
        cell.addLine(QRectF(0, 0, 32.896, 3.704), LineElement::Edge::Right, 0.5);
        sub->summary().setHeight(2.646);
        sub->summary().addLine(QRectF(0, 0, report.printableWidth(), 2.646), LineElement::Edge::Top,
                               0.5);
        // Like the label query, reopened for the product line each footer closes.
        group.footer().beforePrint = [this](Band &) {
            const QString product = pipeline.value(QStringLiteral("G")).toString();
            seenGroups << product;
            // Clearing first keeps one group's labels out of the next. A product with no entry in
            // labelCounts counts as 0 and gets no cells. Numbers restart at 1000 in each group.
            labels.clear();
            for (int k = 0; k < labelCounts.value(product); ++k)
                labels.addRow({qint64(1000 + k), k + 0.5});
        };
    }

    report::MemoryDataSource labels{{QStringLiteral("NUMERO_CAIXA"), QStringLiteral("PESO")}};
    report::Pipeline labelPipeline{&labels, QStringLiteral("labels")};
    report::SubReport *sub = nullptr;
    QHash<QString, int> labelCounts;
    QStringList seenGroups;
};

TEST_F(SubReportLayout, cellsFillAcrossThenDownUnderTheirGroup)
{
    labelCounts = {{"A", 14}, {"B", 0}, {"C", 3}};
    addRow("A", "product A1");
    addRow("A", "product A2");
    addRow("B", "product B");
    addRow("C", "product C");
    device.print(report);

    EXPECT_EQ(seenGroups, QStringList({"A", "B", "C"}));
    // Both rows of product A come before its one footer: 6.35 + 8.996 + 0.3 + 0.529 = 16.175.
    const double cellsTop = 6.35 + 2 * 4.498 + 0.3 + 0.529;
    for (int k = 0; k < 14; ++k) {
        const auto number = find(QString::number(1000 + k));
        ASSERT_TRUE(number) << k;
        EXPECT_NEAR(number->box.x(), 6.35 + columnLefts[k % 6] + 0.5, tolerance) << k;
        EXPECT_NEAR(number->box.y(), cellsTop + (k / 6) * 3.704, tolerance) << k;
        // Group C prints 0,50 to 2,50 again, so a weight may be found twice; the front one is
        // group A's. Its field ends 20.6 + 11.2 = 31.8 into the cell.
        const auto weight = device.findAll(QStringLiteral("%1,50").arg(k));
        ASSERT_FALSE(weight.empty()) << k;
        EXPECT_NEAR(weight.front().box.right(), 6.35 + columnLefts[k % 6] + 31.8, tolerance);
    }
    // Title line, three lines of cells, summary line: the footer grows to hold them.
    const double footerA = 0.3 + 0.529 + 3 * 3.704 + 2.646;
    // The footer comes to 14.587, more than its design height of 3.969, and puts row B at 29.933.
    const double rowB = 6.35 + 2 * 4.498 + footerA;
    EXPECT_NEAR(find("product B")->box.y(), rowB + 0.8, tolerance);
    // Without labels the footer keeps its design height and prints nothing.
    EXPECT_NEAR(find("product C")->box.y(), rowB + 4.498 + 3.969 + 0.8, tolerance);
    // A vertical line closes each cell on its right edge.
    int verticalLines = 0;
    // The title and summary rules run across and have a width, so w == 0 counts the cell edges
    // alone.
    for (const auto &line : device.items(0, report::DisplayItem::Kind::Line))
        verticalLines += line.w == 0 ? 1 : 0;
    EXPECT_EQ(verticalLines, 14 + 3);
}

TEST_F(SubReportLayout, longListSplitsBetweenLinesOfCells)
{
    labelCounts = {{"A", 400}, {"B", 2}};
    addRow("A", "product A");
    addRow("B", "product B");
    device.print(report);

    // 67 lines of cells (248 mm) cannot stay together on a 194.8 mm body.
    ASSERT_EQ(device.pageCount(), 2);
    EXPECT_EQ(find("product A")->page, 0);
    const double bodyBottom = 210.079 - 8.89;
    int firstOnPage1 = -1;
    // The first cell stands for its whole line: k = 0, 6, up to 396 visits all 67 lines.
    for (int k = 0; k < 400; k += 6) {
        const auto number = find(QString::number(1000 + k));
        ASSERT_TRUE(number) << k;
        EXPECT_LE(number->box.bottom(), bodyBottom + tolerance) << k;
        if (number->page == 1 && firstOnPage1 < 0)
            firstOnPage1 = k;
    }
    // Above zero, the break fell inside the list and not before it. The first line carried over
    // then starts right at the top margin, with no title repeated above it.
    ASSERT_GT(firstOnPage1, 0);
    EXPECT_NEAR(find(QString::number(1000 + firstOnPage1))->box.y(), 6.35, tolerance);
    EXPECT_EQ(find("product B")->page, 1);
}

} // namespace
