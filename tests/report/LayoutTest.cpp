/*
 * Lays out small reports and checks where each text lands, on which page and in which font. A test
 * sets up bands and fields on the fixture's report, adds rows, prints to a recording device and
 * then looks texts up by their content. Positions are in millimetres from the page corner: with
 * the common header and footer the body runs from 20 to 84, and the printable width from 10 to 90.
 * The tests go from plain flow over pages to groups, memos, numbers too wide for their box,
 * totals, empty data, handlers and pages made on demand. Some print the same report twice, to show
 * that a new run picks up changed data or settings.
 */
#include "ReportFixture.h"

#include "report/ReportError.h"

using report::Align;
using report::Band;
using report::BandType;
using report::TextElement;

namespace {

// In millimetres; positions are sums of floating point numbers, so they are compared with this
// slack.
constexpr double tolerance = 0.01;

QString rowName(int i)
{
    return QStringLiteral("row %1").arg(i);
}

TEST_F(ReportFixture, bandsPrintInOrderAtTheirHeights)
{
    addHeaderAndFooter();
    report.detail().setHeight(5);
    report.detail().addField(QStringLiteral("NAME"), QRectF(0, 0.5, 50, 4), font);
    report.summary().setHeight(7);
    report.summary().addLabel(QStringLiteral("Summary"), QRectF(0, 1, 40, 4), font);
    addRow("g", "A");
    addRow("g", "B");
    addRow("g", "C");
    device.print(report);

    ASSERT_EQ(device.pageCount(), 1);
    EXPECT_NEAR(find("Header")->box.y(), 12, tolerance);
    EXPECT_NEAR(find("Header")->box.x(), 10, tolerance);
    // The body starts at 20 and the field sits 0.5 below the top of its band; each further row
    // adds the band height of 5. After three rows the summary band starts at 35 and its label 1
    // lower, at 36.
    EXPECT_NEAR(find("A")->box.y(), 20.5, tolerance);
    EXPECT_NEAR(find("B")->box.y(), 25.5, tolerance);
    EXPECT_NEAR(find("C")->box.y(), 30.5, tolerance);
    EXPECT_NEAR(find("Summary")->box.y(), 36, tolerance);
    EXPECT_NEAR(find("1")->box.y(), 85, tolerance); // the footer sits on the bottom margin
}

TEST_F(ReportFixture, rowsFlowOntoNewPagesWithHeadersFootersAndPageNumbers)
{
    addHeaderAndFooter();
    // The total is known only once the last page is laid out, yet it has to appear on the first
    // page too. The quoted part of the pattern is literal text, so three pages print "de 3".
    report.pageFooter().addSystemVariable(TextElement::Source::PageCount, QRectF(0, 1, 20, 4), font,
                                          Align::Left, QStringLiteral("\"de \"0"));
    report.detail().setHeight(5);
    report.detail().addField(QStringLiteral("NAME"), QRectF(0, 0, 50, 4), font);
    report.summary().setHeight(7);
    report.summary().addLabel(QStringLiteral("Summary"), QRectF(0, 0, 40, 4), font);
    for (int i = 1; i <= 30; ++i)
        addRow("g", rowName(i));
    device.print(report);

    // 64 mm of body holds 12 rows of 5 mm.
    ASSERT_EQ(device.pageCount(), 3);
    // Pages count from 0 here. Twelve rows go on each of the first two pages and six on the third,
    // where they end at 20 + 30 = 50, the place of the summary.
    EXPECT_EQ(find(rowName(12))->page, 0);
    EXPECT_EQ(find(rowName(13))->page, 1);
    EXPECT_NEAR(find(rowName(13))->box.y(), 20, tolerance);
    EXPECT_EQ(find(rowName(25))->page, 2);
    EXPECT_EQ(find("Summary")->page, 2);
    EXPECT_NEAR(find("Summary")->box.y(), 50, tolerance);
    for (int page = 0; page < 3; ++page) {
        EXPECT_TRUE(find("Header", page)) << page;
        EXPECT_TRUE(find(QString::number(page + 1), page)) << page;
        EXPECT_TRUE(find("de 3", page)) << page;
        EXPECT_NEAR(find(QString::number(page + 1), page)->box.right(), 90, tolerance);
    }
}

TEST_F(ReportFixture, summaryThatDoesNotFitGoesToANewPage)
{
    addHeaderAndFooter();
    report.detail().setHeight(5);
    report.detail().addField(QStringLiteral("NAME"), QRectF(0, 0, 50, 4), font);
    report.summary().setHeight(7);
    report.summary().addLabel(QStringLiteral("Summary"), QRectF(0, 0, 40, 4), font);
    // Twelve rows take 60 of the 64 mm, and the 4 mm left are too few for the 7 mm summary.
    for (int i = 1; i <= 12; ++i)
        addRow("g", rowName(i));
    device.print(report);

    ASSERT_EQ(device.pageCount(), 2);
    EXPECT_EQ(find("Summary")->page, 1);
    EXPECT_NEAR(find("Summary")->box.y(), 20, tolerance);
}

struct GroupCase
{
    // Ends up in the test's name, so only letters, digits and underscores are allowed.
    const char *name;
    // Each row is 5 mm high and each group ends in a 3 mm footer, so a group of n rows needs 5n +
    // 3 mm.
    int firstGroupRows;
    int secondGroupRows;
    bool keepTogether;
    int expectedPage; // of the second group's first row
    // Top of that row on its page, in millimetres.
    double expectedY;
};

void PrintTo(const GroupCase &c, std::ostream *os)
{
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one ReportFixture already has.
class GroupLayout : public ReportFixture, public ::testing::WithParamInterface<GroupCase>
{
};

TEST_P(GroupLayout, secondGroupStartsWhereExpected)
{
    const GroupCase &c = GetParam();
    addHeaderAndFooter();
    report.detail().setHeight(5);
    report.detail().addField(QStringLiteral("NAME"), QRectF(0, 0, 50, 4), font);
    // A new group starts when the value of G changes from one row to the next, so the rows of a
    // group have to be added together.
    report::Group &group = report.addGroup(QStringLiteral("G"));
    group.setKeepTogether(c.keepTogether);
    group.footer().setHeight(3);
    group.footer().addField(QStringLiteral("G"), QRectF(0, 0, 20, 3), font);
    for (int i = 0; i < c.firstGroupRows; ++i)
        addRow("first", QStringLiteral("a%1").arg(i));
    for (int i = 0; i < c.secondGroupRows; ++i)
        addRow("second", QStringLiteral("b%1").arg(i));
    device.print(report);

    const auto firstRow = find("b0");
    ASSERT_TRUE(firstRow);
    EXPECT_EQ(firstRow->page, c.expectedPage);
    EXPECT_NEAR(firstRow->box.y(), c.expectedY, tolerance);
    // Each footer closes its own group, right under the group's last row.
    const auto lastRow = find(QStringLiteral("b%1").arg(c.secondGroupRows - 1));
    // Only the group footer prints the field G, so this text can come from nowhere else.
    const auto footer = find("second");
    ASSERT_TRUE(lastRow && footer);
    EXPECT_EQ(footer->page, lastRow->page);
    EXPECT_NEAR(footer->box.y(), lastRow->box.y() + 5, tolerance);
    // The first group starts the body, so its footer follows its rows directly: with 10 rows it is
    // at 70, and the second group can start at 73.
    EXPECT_NEAR(find("first")->box.y(), 20 + 5 * c.firstGroupRows, tolerance);
}

// A group that stays on the first page starts at 20 + 5 * firstGroupRows + 3, which is 73 after
// ten rows and 33 after two. One that moves starts at 20, the top of the next body.
INSTANTIATE_TEST_SUITE_P(
    KeepTogether, GroupLayout,
    ::testing::Values(
        // After 10 rows and a footer (53 mm) 11 mm are left; the 23 mm group moves.
        GroupCase{"kept_group_that_fits_on_a_page_moves", 10, 4, true, 1, 20},
        GroupCase{"group_allowed_to_split_starts_on_the_same_page", 10, 4, false, 0, 73},
        // 103 mm is taller than the 64 mm body: it starts at once and splits.
        GroupCase{"kept_group_taller_than_a_page_splits", 2, 20, true, 0, 33},
        GroupCase{"kept_group_that_fits_here_stays", 2, 4, true, 0, 33}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReportFixture, memoGrowsItsBandAndSplitsBetweenLines)
{
    addHeaderAndFooter();
    report.detail().setHeight(4);
    report.detail().addMemo(QStringLiteral("NAME"), QRectF(0, 0, 30, 4), font);
    QString longText;
    for (int i = 0; i < 60; ++i)
        longText += QStringLiteral("palavra%1 ").arg(i);
    addRow("g", "short");
    addRow("g", longText);
    addRow("g", "after");
    device.print(report);

    report::TextMetrics &metrics = report::TextMetrics::instance();
    const double lineHeight = metrics.lineHeight(font);
    // The expected line count comes from the same metrics at the width of the memo box, so the
    // test does not depend on the exact font installed.
    const int lines = int(metrics.wrap(font, longText, 30).size());
    ASSERT_GT(lines * lineHeight, 64); // longer than a page body
    const auto page0 = device.texts(0);
    const auto page1 = device.texts(1);
    // "short" on its 4 mm band, the memo from 24 mm, lines on consecutive steps.
    EXPECT_NEAR(find("short")->box.y(), 20, tolerance);
    // Index 0 is the header and 1 is "short", so the memo's first line is at 2.
    EXPECT_TRUE(page0[2].text.startsWith("palavra0"));
    EXPECT_NEAR(page0[2].box.y(), 24, tolerance);
    EXPECT_NEAR(page0[3].box.y(), 24 + lineHeight, tolerance);
    // The rest continues at the top of the next body; "after" follows the last line.
    int onFirstPage = 0;
    // Lines break between words and each word starts with "palavra", so this counts printed lines,
    // not words.
    for (const auto &t : page0)
        onFirstPage += t.text.startsWith("palavra") ? 1 : 0;
    // The two checks together say that the page is filled as far as it goes: the last line ends by
    // 84, and one more would pass it.
    EXPECT_LE(24 + onFirstPage * lineHeight, 84 + tolerance);
    EXPECT_GT(24 + (onFirstPage + 1) * lineHeight, 84);
    const auto after = find("after");
    ASSERT_TRUE(after);
    const int restLines = lines - onFirstPage;
    // If the remaining lines need more than one body of 64 mm, "after" lands one page further on.
    // This allows for that single extra page.
    const int restPage = 1 + int(restLines * lineHeight > 64);
    EXPECT_EQ(after->page, restPage);
    // The exact position is checked only when the rest of the memo ends on the second page.
    if (restPage == 1) {
        EXPECT_TRUE(page1[1].text.startsWith(QStringLiteral("palavra"))); // [0] is the header
        EXPECT_NEAR(page1[1].box.y(), 20, tolerance);
        EXPECT_NEAR(after->box.y(), 20 + restLines * lineHeight, 0.05);
    }
}

TEST_F(ReportFixture, rightAlignedAndAutoSizedFields)
{
    report.detail().setHeight(10);
    // The left margin adds 10 to every x: the box from 50 to 80 ends at 90 on the page.
    report.detail().addField(QStringLiteral("VALUE"), QRectF(50, 0, 30, 4), font, Align::Right,
                             QStringLiteral("#,0.00;-#,0.00"));
    auto &leftwards =
        report.detail().addField(QStringLiteral("NAME"), QRectF(20, 5, 10, 4), font, Align::Right);
    // The box of 20 to 30 is too narrow for the name. Growing leftwards keeps its right edge, at
    // 40 on the page, and moves the left one.
    leftwards.setAutoSize(true);
    leftwards.setGrowsLeftwards(true);
    auto &rightwards = report.detail().addField(QStringLiteral("G"), QRectF(60, 5, 5, 4), font);
    rightwards.setAutoSize(true);
    addRow("a rather long group", "a long user name", -1234.5);
    device.print(report);

    const auto value = find("-1.234,50");
    ASSERT_TRUE(value);
    EXPECT_NEAR(value->box.right(), 90, tolerance);
    EXPECT_NEAR(value->inkRight, 90, tolerance);
    EXPECT_LT(value->inkLeft, 90);

    report::TextMetrics &metrics = report::TextMetrics::instance();
    const auto user = find("a long user name");
    ASSERT_TRUE(user);
    EXPECT_NEAR(user->box.right(), 40, tolerance); // the right edge stays
    EXPECT_NEAR(user->box.width(), metrics.width(font, u"a long user name"), tolerance);
    const auto group = find("a rather long group");
    ASSERT_TRUE(group);
    EXPECT_NEAR(group->box.left(), 70, tolerance); // the left edge stays
    EXPECT_NEAR(group->box.width(), metrics.width(font, u"a rather long group"), tolerance);
}

// A number wider than its box is never cut: smaller in the same box and on the same baseline
// down to the floor, the overflow mark beyond it. What fits, and any other text, stays as it was.
TEST_F(ReportFixture, numbersTooWideForTheirBoxShrinkOrShowTheOverflowMark)
{
    struct Case
    {
        // Also printed in the NAME field, which ties an overflow to its row.
        const char *name;
        QVariant value;
        const char *printed;
        // False for the overflow mark as well, because "###" is printed at the full font size.
        bool shrinks;
    };
    const Case cases[] = {
        {"fits", 1234.5, "1.234,50", false},
        {"nine digits before the point", 169320678.29, "169.320.678,29", true},
        {"negative", -188624810.92, "-188.624.810,92", true},
        {"a whole number", qlonglong(123456789012), "123.456.789.012,00", true},
        {"past the floor", 1e15, "###", false},
        {"1e300", 1e300, "###", false},
    };
    report.detail().setHeight(5);
    // On the page this box runs from 62 to 80, the limits used in the checks below.
    report.detail().addField(QStringLiteral("VALUE"), QRectF(52, 0, 18, 4), font, Align::Right,
                             QStringLiteral("#,0.00;-#,0.00"));
    report.detail().addField(QStringLiteral("NAME"), QRectF(0, 0, 10, 4), font);
    std::vector<report::Overflow> overflows;
    QStringList overflowRows; // the row is the one being printed only while it is told
    // The text and field name are copied here, but the row has to be read inside the call. Column
    // 1 is NAME.
    report.onOverflow = [&](const report::Overflow &o) {
        overflows.push_back(o);
        overflowRows << o.rows->value(1).toString();
    };
    for (const Case &c : cases)
        addRow(QString(), QString::fromLatin1(c.name), c.value);
    device.print(report);

    report::TextMetrics &metrics = report::TextMetrics::instance();
    std::vector<report::RecordingDevice::Text> values;
    for (const auto &text : device.texts(0)) {
        // NAME starts at 10 and VALUE cannot start left of 62, so a limit of 30 separates the two
        // columns.
        if (text.box.left() > 30)
            values.push_back(text);
    }
    ASSERT_EQ(values.size(), std::size(cases));
    // The first value fits and keeps the full font, so its baseline serves as the reference; each
    // row lies 5 mm lower.
    const double baseline = values[0].box.top() + metrics.ascent(font);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        const auto *text = &values[i];
        EXPECT_EQ(text->text, QString::fromLatin1(c.printed));
        EXPECT_NEAR(text->box.right(), 80, tolerance);
        EXPECT_GE(text->inkLeft, 62 - tolerance);
        // A smaller font has a smaller ascent, so its box has to start lower for the digits to
        // stay on the line. Comparing the tops of the boxes would miss that.
        EXPECT_NEAR(text->box.top() + metrics.ascent(text->font), baseline + 5 * double(i), 0.01);
        EXPECT_EQ(text->font.size < font.size, c.shrinks) << text->font.size;
        EXPECT_GE(text->font.size, TextElement::minNumberPoints);
        EXPECT_EQ(text->font.family, font.family);
    }
    ASSERT_EQ(overflows.size(), 2u);
    EXPECT_EQ(overflows[0].field, QStringLiteral("VALUE"));
    // The handler gets the whole number as it would have been printed, not the mark that replaces
    // it.
    EXPECT_EQ(overflows[0].text, QStringLiteral("1.000.000.000.000.000,00"));
    EXPECT_FALSE(overflows[0].total);
    EXPECT_EQ(overflowRows, QStringList({"past the floor", "1e300"}));
    EXPECT_EQ(overflows[1].text.size(), 404); // 301 digits, 100 separators, the comma, 2 decimals
    // A name too long for its box is cut at the box as before, in its own font.
    const auto name = find("nine digits before the point");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->font, font);
    EXPECT_NEAR(name->box.width(), 10, tolerance);
}

// Totals follow the same rule, and say so when they overflow.
TEST_F(ReportFixture, totalsTooWideShrinkOrOverflowAsNumbersDo)
{
    // The same total goes into two boxes: in 18 mm it fits once the font shrinks, in 10 mm it does
    // not fit even at the smallest size.
    report.summary().setHeight(10);
    report.summary().addSum(QStringLiteral("VALUE"), QRectF(52, 0, 18, 4), font, Align::Right,
                            QStringLiteral("#,0.00;-#,0.00"));
    report.summary().addSum(QStringLiteral("VALUE"), QRectF(0, 5, 10, 4), font, Align::Right,
                            QStringLiteral("#,0.00;-#,0.00"));
    std::vector<report::Overflow> overflows;
    report.onOverflow = [&overflows](const report::Overflow &o) { overflows.push_back(o); };
    // 169000000.29 + 320678 = 169320678.29. Neither row is reported, since no detail field prints
    // VALUE; the one overflow comes from the narrow total.
    addRow("a", "x", 169000000.29);
    addRow("a", "y", 320678.0);
    device.print(report);

    const auto total = find("169.320.678,29");
    ASSERT_TRUE(total);
    EXPECT_LT(total->font.size, font.size);
    EXPECT_TRUE(find("###"));
    ASSERT_EQ(overflows.size(), 1u);
    EXPECT_TRUE(overflows[0].total);
    EXPECT_EQ(overflows[0].text, QStringLiteral("169.320.678,29"));
}

TEST_F(ReportFixture, totalsSumEveryRowAndNeverReset)
{
    report.detail().setHeight(5);
    report::Group &group = report.addGroup(QStringLiteral("G"));
    group.footer().setHeight(5);
    // The brackets are literal text in both sections and tell the footers apart from the summary,
    // which would otherwise print the same "-1.234,25".
    group.footer().addSum(QStringLiteral("VALUE"), QRectF(0, 0, 40, 4), font, Align::Right,
                          QStringLiteral("[#,0.00];[-#,0.00]"));
    report.summary().setHeight(5);
    report.summary().addSum(QStringLiteral("VALUE"), QRectF(0, 0, 40, 4), font, Align::Right,
                            QStringLiteral("#,0.00;-#,0.00"));
    addRow("a", "x", 1000.5);
    // A null adds nothing and does not spoil the sum: group "a" still totals 1000.5.
    addRow("a", "y", QVariant());
    // 1000.5 - 2234.75 = -1234.25, a running total in the footer of "b" and the final one in the
    // summary.
    addRow("b", "z", -2234.75);
    device.print(report);

    EXPECT_TRUE(find("[1.000,50]"));
    EXPECT_TRUE(find("[-1.234,25]")); // the "b" footer shows the total so far, not b's own
    EXPECT_TRUE(find("-1.234,25"));
}

// 62.099 + 14.968 + 3.098 is 80.165 exactly, which rounds up; added in binary it is
// 80.16499999999999 and would print 80,16.
TEST_F(ReportFixture, totalsAddInDecimalAndRoundOnce)
{
    report.detail().setHeight(5);
    report.summary().setHeight(5);
    report.summary().addSum(QStringLiteral("VALUE"), QRectF(0, 0, 40, 4), font, Align::Right,
                            QStringLiteral("#,0.00;-#,0.00"));
    for (double weight : {62.099, 14.968, 3.098})
        addRow("a", "x", weight);
    device.print(report);
    EXPECT_TRUE(find("80,17"));
    EXPECT_FALSE(find("80,16"));
}

TEST_F(ReportFixture, noDataGivesOneBlankPage)
{
    addHeaderAndFooter();
    report.detail().addField(QStringLiteral("NAME"), QRectF(0, 0, 50, 4), font);
    // With no rows the default is a page without any item, not even the header.
    device.print(report);
    ASSERT_EQ(device.pageCount(), 1);
    EXPECT_TRUE(device.document().pages[0].items.empty());

    report.setNoDataBehaviour(report::NoDataBehaviour::PrintBands);
    report.summary().setHeight(5);
    report.summary().addSum(QStringLiteral("VALUE"), QRectF(0, 0, 40, 4), font, Align::Right,
                            QStringLiteral("#,0.00"));
    // The second print replaces the recorded pages, so the count is 1 again and not 2. A sum over
    // no rows prints as zero.
    device.print(report);
    ASSERT_EQ(device.pageCount(), 1);
    EXPECT_TRUE(find("Header"));
    EXPECT_TRUE(find("0,00"));
}

TEST_F(ReportFixture, beforePrintShowsAndHidesElements)
{
    addHeaderAndFooter();
    auto &caption = report.pageHeader().addLabel(QStringLiteral("Data Base:"), QRectF(0, 6, 20, 4),
                                                 font, Align::Right);
    report.pageHeader().addField(QStringLiteral("VALUE"), QRectF(20, 6, 20, 4), font, Align::Left,
                                 QStringLiteral("dd/mm/yyyy"));
    // Starts with a value the handler cannot report, so the check on it fails if the handler never
    // runs.
    BandType seen = BandType::Detail;
    // The header is printed with the first row already current, which lets the handler decide by
    // that row's data.
    report.pageHeader().beforePrint = [&](Band &band) {
        seen = band.type();
        // Sets the state both ways: the caption hidden in the first print has to come back in the
        // second.
        caption.setVisible(!pipeline.value(QStringLiteral("VALUE")).isNull());
    };
    addRow("g", "A", QVariant());
    device.print(report);
    EXPECT_EQ(seen, BandType::PageHeader);
    EXPECT_FALSE(find("Data Base:"));

    // Column 2 is VALUE. The same field that was empty now prints a date with its pattern.
    data.row(0)[2] = QDate(2024, 2, 29);
    device.print(report);
    EXPECT_TRUE(find("Data Base:"));
    EXPECT_TRUE(find("29/02/2024"));
}

TEST_F(ReportFixture, firstPageComesWithoutTheRestAndRegenerationRunsHandlersAgain)
{
    addHeaderAndFooter();
    report.detail().setHeight(5);
    report.detail().addField(QStringLiteral("NAME"), QRectF(0, 0, 50, 4), font);
    // Counts the detail rows laid out, which shows how far the run has gone.
    int details = 0;
    report.detail().beforePrint = [&](Band &) { ++details; };
    report.summary().setHeight(5);
    report.summary().addSum(QStringLiteral("VALUE"), QRectF(0, 0, 40, 4), font, Align::Right);
    // Twelve rows a page fill nine pages with 108; the last 10 rows and the 5 mm summary share the
    // tenth. The sum of 1 to 118 is 118 * 119 / 2 = 7021.
    for (int i = 1; i <= 118; ++i)
        addRow("g", rowName(i), i);

    EXPECT_EQ(report.page(0).items.empty(), false);
    EXPECT_EQ(report.pagesProduced(), 1);
    EXPECT_FALSE(report.isComplete());
    // The first page needs 12 rows. The limit leaves room for reading a little ahead, but not for
    // a second page of rows.
    EXPECT_LT(details, 20);
    // Asking for the count forces the rest of the layout, continuing the same run: the handler has
    // then seen 118 rows, none of them twice.
    EXPECT_EQ(report.pageCount(), 10);
    EXPECT_EQ(details, 118);
    EXPECT_TRUE(report.isComplete());
    const report::Page &last = report.page(9);
    bool total = false;
    for (const auto &item : last.items)
        total |= last.textOf(item) == u"7021";
    EXPECT_TRUE(total);

    // Drops the pages without making new ones. The next request starts again from the first row,
    // so the handlers run again and the counter passes 118.
    report.regenerate();
    EXPECT_EQ(report.pagesProduced(), 0);
    report.page(1);
    EXPECT_GT(details, 118);
    // The tenth page has index 9, so 10 is past the end, which is an error and not an empty page.
    EXPECT_THROW(report.page(10), report::ReportError);
}

TEST_F(ReportFixture, layoutErrorsAreReported)
{
    // Adding a field with an unknown name is accepted; the error comes only when a page is
    // requested and the value is looked up.
    report.detail().addField(QStringLiteral("MISSING"), QRectF(0, 0, 50, 4), font);
    addRow("g", "A");
    EXPECT_THROW(report.page(0), report::ReportError);
}

} // namespace
