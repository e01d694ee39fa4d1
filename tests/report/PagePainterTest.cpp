#include "ReportFixture.h"

#include "report/PagePainter.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

using report::Align;

namespace {

// How wide the ink inside `area` is, in pixels, its edges to a fraction of a pixel: an edge
// column counts as far as it is dark.
double inkWidth(const QImage &image, const QRect &area)
{
    const QRect inside = area & image.rect();
    std::vector<double> columns; // the darkest of each column, 0 to 1
    for (int x = inside.left(); x <= inside.right(); ++x) {
        int darkest = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            darkest = std::max(darkest, 255 - qGray(image.pixel(x, y)));
        columns.push_back(darkest / 255.0);
    }
    const auto inked = [](double c) { return c > 0.05; };
    const auto first = std::find_if(columns.begin(), columns.end(), inked);
    const auto last = std::find_if(columns.rbegin(), columns.rend(), inked);
    if (first == columns.end())
        return 0;
    return double(columns.rend() - last - (first - columns.begin())) - (1 - *first) - (1 - *last);
}

// A figure the layout sets a quarter point smaller, for its box, shows on screen smaller by just
// that much at every zoom, as on paper: not a whole pixel size smaller at one zoom and as large
// as the figure beside it at the next.
TEST_F(ReportFixture, theScreenScalesWhatThePaperPrintsAtEveryZoom)
{
    const QString format = QStringLiteral("#,0.00;-#,0.00");
    const double needed =
        report::TextMetrics::instance().width(font, QStringLiteral("2.335.753.086,45"));
    report.detail().setHeight(6);
    report.detail().addField(QStringLiteral("VALUE"), QRectF(0, 1, 40, 4), font, Align::Right,
                             format);
    report.detail().addField(QStringLiteral("VALUE"), QRectF(45, 1, needed * 0.98, 4), font,
                             Align::Right, format);
    addRow(QString(), QString(), 2335753086.45);

    ASSERT_TRUE(report.hasPage(0));
    const report::Document &document = report.document();
    const report::Page &page = document.pages[0];
    std::vector<const report::DisplayItem *> figures;
    for (const report::DisplayItem &item : page.items) {
        if (item.kind == report::DisplayItem::Kind::Text &&
            page.textOf(item) == QLatin1String("2.335.753.086,45"))
            figures.push_back(&item);
    }
    ASSERT_EQ(figures.size(), 2u);
    const double full = document.fonts[figures[0]->font].size;
    const double smaller = document.fonts[figures[1]->font].size;
    ASSERT_EQ(full, font.size);
    ASSERT_LT(smaller, full) << "the layout did not set the figure in the narrow box smaller";

    report::PagePainter painter(document.fonts);
    for (double d = 2.0; d <= 6.0; d += 0.05) {
        QImage image(int(100 * d), int(30 * d), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        painter.paint(p, page, d);
        p.end();
        const auto ink = [&](const report::DisplayItem &item) {
            return inkWidth(
                image,
                QRectF((item.x - 1) * d, item.y * d, (item.w + 2) * d, item.h * d).toAlignedRect());
        };
        const double fullInk = ink(*figures[0]);
        ASSERT_GT(fullInk, 40);
        EXPECT_NEAR(ink(*figures[1]), fullInk * smaller / full, 0.75)
            << "at " << d << " dots per millimetre, " << fullInk << " pixels at " << full << " pt";
    }
}

} // namespace
