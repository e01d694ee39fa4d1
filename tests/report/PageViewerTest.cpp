/*
 * Drives a page viewer over a three-page report and checks what a user would see: the current page
 * and status text, the zoom and scroll ranges, and the painted pixels. The fixture prepares the
 * report and attaches the viewer, but nothing is shown until a test calls print(). From then on
 * pages are produced as they are asked for, so the total is known only after going to the last
 * page. Expected sizes are worked out from the screen's resolution, not fixed in pixels.
 */
#include "ReportFixture.h"

#include "report/PageViewer.h"

#include <QImage>
#include <QSignalSpy>

using report::PageViewer;

namespace {

class PageViewerTest : public ReportFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the lines after it build on its report.
        ReportFixture::SetUp();
        addHeaderAndFooter();
        report.detail().setHeight(5);
        report.detail().addField(QStringLiteral("NAME"), QRectF(0, 0, 50, 4), font);
        for (int i = 1; i <= 30; ++i)
            addRow("g", QStringLiteral("row %1").arg(i));
        viewer.resize(600, 400);
        viewer.setReport(&report);
        viewer.show();
    }

    // Pixels for a length at 100 per cent, with 25.4 mm to the inch: at 96 dots per inch, 100 mm
    // is about 378. As the page is 100 mm wide, a zoom of 150 per cent is the same as asking for
    // 150 mm.
    double pagePixels(double mm) const { return mm * viewer.logicalDpiX() / 25.4; }

    // Declared in the derived class, so it is destroyed before the base fixture's report that it
    // points to.
    PageViewer viewer;
};

TEST_F(PageViewerTest, pagesThroughTheReport)
{
    QSignalSpy pages(&viewer, &PageViewer::pageChanged);
    QSignalSpy status(&viewer, &PageViewer::statusChanged);
    EXPECT_EQ(viewer.absolutePageNo(), 0); // nothing until the report runs
    EXPECT_TRUE(viewer.statusText().isEmpty());

    report.setDeviceType(report::Device::Screen);
    report.print();
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(report.pagesProduced(), 1); // the rest waits until asked for
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 1"));
    ASSERT_EQ(pages.count(), 1);
    // takeFirst() also empties the spy, so the count checked further down starts from zero.
    EXPECT_EQ(pages.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(status.count(), 1);

    viewer.nextPage();
    EXPECT_EQ(viewer.absolutePageNo(), 2);
    // Going to the last page forces the rest to be produced, which is why the status can now give
    // the total.
    viewer.lastPage();
    EXPECT_EQ(viewer.absolutePageNo(), 3);
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 3 de 3"));
    viewer.nextPage();
    EXPECT_EQ(viewer.absolutePageNo(), 3);
    // Numbers out of range go to the nearest page: 99 to the third, 0 to the first.
    viewer.gotoPage(99);
    EXPECT_EQ(viewer.absolutePageNo(), 3);
    viewer.priorPage();
    EXPECT_EQ(viewer.absolutePageNo(), 2);
    viewer.gotoPage(0);
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    viewer.priorPage();
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(pages.count(), 4); // 2, 3, 2, 1: unchanged pages send nothing

    // A new run starts again at the first page.
    viewer.gotoPage(3);
    report.print();
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(report.pagesProduced(), 1);
}

TEST_F(PageViewerTest, zoomSettingsAndScrollBox)
{
    report.print();
    const int dead = viewer.deadSpace();
    EXPECT_EQ(dead, 30);
    EXPECT_EQ(viewer.zoomSetting(), PageViewer::ZoomSetting::PageWidth);
    // Fit to width: the page and its dead space fill the visible width exactly.
    EXPECT_NEAR(viewer.zoomPercentage(),
                100.0 * (viewer.visibleWidth() - 2 * dead) / pagePixels(100), 1);
    EXPECT_EQ(viewer.horizontalRange(), viewer.visibleWidth());
    EXPECT_GT(viewer.verticalRange(), viewer.visibleHeight());

    viewer.setZoomSetting(PageViewer::ZoomSetting::WholePage);
    // The page is square, so in this wide window its height is what limits the zoom.
    EXPECT_EQ(viewer.verticalRange(), viewer.visibleHeight()); // nothing to scroll
    EXPECT_NEAR(viewer.zoomPercentage(),
                100.0 * (viewer.visibleHeight() - 2 * dead) / pagePixels(100), 1);

    viewer.setZoomPercentage(150);
    EXPECT_EQ(viewer.zoomSetting(), PageViewer::ZoomSetting::Percentage);
    EXPECT_EQ(viewer.zoomPercentage(), 150);
    // At 96 dots per inch, 150 mm is about 567 pixels, and the dead space on both sides brings the
    // range to 627.
    EXPECT_NEAR(viewer.verticalRange(), pagePixels(150) + 2 * dead, 1);
    EXPECT_NEAR(viewer.horizontalRange(), pagePixels(150) + 2 * dead, 1);
    EXPECT_EQ(viewer.verticalLineStep(), 20);
    EXPECT_EQ(viewer.horizontalLineStep(), 20);

    EXPECT_EQ(viewer.verticalPosition(), 0);
    viewer.setVerticalPosition(1000000);
    // The furthest position still shows a full window, so it falls short of the range by the
    // visible height.
    EXPECT_EQ(viewer.verticalPosition(), viewer.verticalRange() - viewer.visibleHeight());
    viewer.setVerticalPosition(viewer.verticalPosition() - viewer.verticalLineStep());
    EXPECT_EQ(viewer.verticalPosition(),
              viewer.verticalRange() - viewer.visibleHeight() - viewer.verticalLineStep());
    viewer.setHorizontalPosition(35);
    EXPECT_EQ(viewer.horizontalPosition(), 35);
}

TEST_F(PageViewerTest, paintsThePageOnItsBackground)
{
    viewer.setBackgroundColor(Qt::darkGray);
    viewer.setPageColor(Qt::white);
    viewer.setZoomSetting(PageViewer::ZoomSetting::WholePage);
    report.print();
    const QImage shot = viewer.viewport()->grab().toImage();
    // The zoom can stand in for millimetres because the page is 100 mm wide. Half of what the page
    // leaves free is its left edge.
    const int pageLeft = (viewer.visibleWidth() - int(pagePixels(viewer.zoomPercentage()))) / 2;
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::darkGray));
    // Three pixels inside the page's corner, past the 30 pixels of dead space above it.
    EXPECT_EQ(shot.pixelColor(pageLeft + 3, 33), QColor(Qt::white));
    int dark = 0; // glyphs of the header and the rows
    for (int y = 30; y < shot.height() - 30; ++y) {
        // Dark grey has a grey value of exactly 128, so even a stray background pixel would not
        // count as dark.
        for (int x = pageLeft; x < shot.width() - pageLeft; ++x)
            dark += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
    }
    EXPECT_GT(dark, 100);
}

} // namespace
