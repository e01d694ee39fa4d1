/*
 * Checks text search over a laid-out report, from folding characters to the rectangles that mark a
 * hit. Two tests run folding and stepping through fixed tables; the others fill the fixture's two
 * fields per row and search the finished pages. A match names a page, an item on it, and a start
 * and length in that item's text, which the tests use to cut out the matched words or to ask the
 * painter for their span.
 */
#include "ReportFixture.h"

#include "report/PagePainter.h"
#include "report/TextFinder.h"

#include <QImage>

using report::TextFinder;

namespace {

TEST(TextFinder, foldsCaseAndAccentsCharacterForCharacter)
{
    const struct
    {
        const char *text;
        const char *folded;
    } cases[] = {
        {"Café", "cafe"},
        {"AÇÚCAR MASCAVO", "acucar mascavo"},
        {"Ñandú", "nandu"},
        {"Pão de Açúcar", "pao de acucar"},
        {"Frigorífico Quela Ltda", "frigorifico quela ltda"},
        {"Nº 7001/2", "nº 7001/2"}, // signs and digits stay
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(TextFinder::fold(text), QString::fromUtf8(c.folded)) << c.text;
        // Equal length lets a position in the folded text serve for the original as well. "Café"
        // must fold to four characters; splitting the accent off as a character of its own would
        // shift whatever follows it.
        EXPECT_EQ(TextFinder::fold(text).size(), text.size()) << c.text;
    }
}

// A current of -1 means no match is selected yet: forwards then starts at 0 and backwards at the
// last, 2 of 3. With a count of 0 there is nothing to select and the result stays -1.
TEST(TextFinder, stepsWrapAtBothEnds)
{
    const struct
    {
        int current, count;
        bool forwards;
        int expected;
    } cases[] = {{-1, 3, true, 0}, {-1, 3, false, 2}, {0, 3, true, 1},
                 {2, 3, true, 0},  {0, 3, false, 2},  {1, 3, false, 0},
                 {0, 1, true, 0},  {-1, 0, true, -1}, {-1, 0, false, -1}};
    for (const auto &c : cases) {
        EXPECT_EQ(report::stepMatch(c.current, c.count, c.forwards), c.expected)
            << c.current << " of " << c.count << (c.forwards ? " forwards" : " backwards");
    }
}

// Rows of NAME and VALUE printed side by side: a text split over the two elements lies in one
// run of the page's text, yet is no match.
class TextFinderPages : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // The fixture's page leaves 100 - 2 * 10 = 80 mm of body, so rows of 8 mm fit ten to a
        // page.
        report.detail().setHeight(8);
        report.detail().addField(QStringLiteral("NAME"), QRectF(0, 0, 40, 4), font);
        report.detail().addField(QStringLiteral("VALUE"), QRectF(40, 0, 30, 4), font,
                                 report::Align::Right);
    }

    std::vector<TextFinder::Match> findAll(const QString &text)
    {
        TextFinder finder;
        finder.setText(text);
        std::vector<TextFinder::Match> matches;
        // Asking for the page count has the report laid out to its end before its pages are
        // searched.
        const int pages = report.pageCount();
        finder.findIn(report.document().pages, 0, pages, matches);
        return matches;
    }

    // Returns the text as printed, with its own case and accents, so a test can tell which
    // occurrence was hit.
    QString matched(const TextFinder::Match &m)
    {
        const report::Page &page = report.document().pages[m.page];
        return page.textOf(page.items[m.item]).mid(m.start, m.length).toString();
    }
};

TEST_F(TextFinderPages, findsEveryOccurrenceWithoutRegardToCaseAndAccents)
{
    addRow("g", "Café Torrado", "Pica");
    addRow("g", "café café", "nha"); // "Picanha" split over two elements: no match
    for (int i = 0; i < 20; ++i)     // 10 rows to a page: the last lands on page 3
        addRow("g", QStringLiteral("Produto %1").arg(i), i);
    addRow("g", "CAFÉ MOÍDO", "cafe");
    // 23 rows fill two pages of ten and leave three on the last, whose index is 2.
    ASSERT_EQ(report.pageCount(), 3);

    const auto cafe = findAll(QStringLiteral("cafe"));
    ASSERT_EQ(cafe.size(), 5u);
    EXPECT_EQ(matched(cafe[0]), QStringLiteral("Café"));
    EXPECT_EQ(cafe[1].start, 0);
    EXPECT_EQ(cafe[2].start, 5); // "café café": two, not overlapping
    EXPECT_EQ(matched(cafe[3]), QStringLiteral("CAFÉ"));
    EXPECT_EQ(matched(cafe[4]), QStringLiteral("cafe"));
    EXPECT_EQ(cafe[3].page, 2);
    // NAME and VALUE of one row are neighbouring items, and matches come in page order, then item
    // order, then by position in the text.
    EXPECT_EQ(cafe[4].item, cafe[3].item + 1);

    EXPECT_TRUE(findAll(QStringLiteral("picanha")).empty());
    EXPECT_EQ(findAll(QStringLiteral("PICA")).size(), 1u);
    EXPECT_EQ(findAll(QStringLiteral("moído")).size(), 1u);
    // An empty search text gives no matches, not one at every position.
    EXPECT_TRUE(findAll(QString()).empty());
    EXPECT_TRUE(findAll(QStringLiteral("xyz")).empty());
}

// Marks fall where the painted text falls, aligned as painted, at every zoom.
TEST_F(TextFinderPages, spansFollowThePaintedTextAndItsAlignment)
{
    addRow("g", "Café Torrado", "cafe");
    const auto matches = findAll(QStringLiteral("torrado"));
    const auto right = findAll(QStringLiteral("CAFE"));
    ASSERT_EQ(matches.size(), 1u);
    // The search also hits the start of the name, so right[0] is in NAME and right[1] is the
    // right-aligned VALUE used below.
    ASSERT_EQ(right.size(), 2u);
    const report::Document &doc = report.document();
    const report::Page &page = doc.pages[0];
    report::PagePainter painter(doc.fonts);
    // The factor d turns the items' millimetres into painted units: a left edge at 10 mm is
    // expected at 15 for d = 1.5 and at 120 for d = 12.
    for (const double d : {1.5, 4.0, 12.0}) {
        const report::DisplayItem &name = page.items[matches[0].item];
        const QRectF whole = painter.textSpan(page, name, 0, name.textLength, d);
        // "Torrado" starts after the five characters of "Café " and is seven long, so it ends
        // where the whole text ends.
        const QRectF match = painter.textSpan(page, name, 5, 7, d);
        EXPECT_NEAR(whole.left(), name.x * d, 0.01) << d;
        EXPECT_NEAR(match.right(), whole.right(), 1) << d; // kerning at the join
        EXPECT_NEAR(match.top(), name.y * d, 0.01) << d;
        const report::DisplayItem &value = page.items[right[1].item];
        // The span is held against the right edge of the item's box, since a right-aligned text
        // shorter than its box does not start at x.
        EXPECT_NEAR(painter.textSpan(page, value, 0, 4, d).right(), (value.x + value.w) * d, 0.01)
            << d;
    }
}

} // namespace
