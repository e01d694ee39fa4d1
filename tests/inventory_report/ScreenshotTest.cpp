/*
 * Draws page 1 of the two inventory layouts into PNG files under the source tree's docs folder, so
 * a run rewrites those images. It compares nothing: the test fails only if the data, the page or
 * the saving does.
 */
#include "InventoryReportFixture.h"
#include "TestSupport.h"

#include "report/PagePainter.h"

#include <QDir>
#include <QImage>
#include <QPainter>

namespace inventoryreport {
namespace {

// Page 1 of both layouts with the labels read, for the documentation; inventory 50 valued at
// product cost.
TEST_F(InventoryReportTest, RendersFirstPagesForTheDocumentation)
{
    const QString folder = testsupport::sourceDir() + QStringLiteral("/docs/screenshots");
    QDir().mkpath(folder);
    struct Shot
    {
        int basis;
        const char *file;
    };
    for (const Shot &shot : {Shot{4, "inventory_summary_report.png"},
                             Shot{0, "inventory_summary_report_values.png"}}) {
        openData(50, shot.basis);
        report::Report &layout = layouts->layoutFor(inventory_summary::PriceBasis(shot.basis));
        layout.regenerate();
        const report::Page &page = layout.page(0);
        // 110 dots per inch over 25.4 mm is about 4.33 dots per mm, so a page 210 mm wide would be
        // 909 pixels across.
        const double dotsPerMm = 110 / 25.4;
        const QSizeF paper = layout.pageSize() * dotsPerMm;
        QImage image(paper.toSize(), QImage::Format_RGB32);
        // A new QImage has undefined pixels, and the page is painted over this white.
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            report::PagePainter(layout.document().fonts).paint(painter, page, dotsPerMm);
        }
        const QString file = folder + QLatin1Char('/') + QLatin1String(shot.file);
        ASSERT_TRUE(image.save(file)) << file.toStdString();
    }
}

} // namespace
} // namespace inventoryreport
