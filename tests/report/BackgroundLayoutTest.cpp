#include "ReportFixture.h"

#include "TestSupport.h"
#include "report/BackgroundLayout.h"
#include "report/Devices.h"
#include "report/PageViewer.h"

#include <QFileInfo>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using report::BackgroundLayout;

namespace {

// 300 rows of 8 mm, 8 to a page: 38 pages, produced one page per slice.
class BackgroundLayoutTest : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        addHeaderAndFooter();
        report.detail().setHeight(8);
        report.detail().addField(QStringLiteral("NAME"), QRectF(0, 0, 50, 4), font);
        report.beforePrint = [this](report::Report &) { ++runs; };
        for (int i = 1; i <= 300; ++i)
            addRow("g", QStringLiteral("row %1").arg(i));
        layout.setSliceMs(0);
        viewer.setReport(&report);
        viewer.resize(400, 300);
    }

    // The first page as a preview produces it, then the background takes over.
    void showFirstPage()
    {
        report.setDeviceType(report::Device::Screen);
        report.print();
        layout.setReport(&report);
    }

    // A database error in the detail band of a row.
    void failAtRow(int row)
    {
        report.detail().beforePrint = [this, row](report::Band &) {
            if (pipeline.value(QStringLiteral("NAME")).toString() ==
                QStringLiteral("row %1").arg(row))
                throw std::runtime_error("ORA-03113: end-of-file on communication channel");
        };
    }

    report::PageViewer viewer;
    BackgroundLayout layout;
    int runs = 0;
};

TEST_F(BackgroundLayoutTest, producesTheRestInSlicesBetweenEvents)
{
    QSignalSpy progressed(&layout, &BackgroundLayout::progressed);
    QSignalSpy finished(&layout, &BackgroundLayout::finished);
    showFirstPage();
    EXPECT_EQ(report.pagesProduced(), 1); // nothing more until the window's events run
    EXPECT_TRUE(layout.isActive());
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 1"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    EXPECT_TRUE(report.isComplete());
    EXPECT_EQ(report.pagesProduced(), 38);
    EXPECT_FALSE(layout.isActive());
    EXPECT_GT(progressed.count(), 10); // one page at a time, the window's events in between
    EXPECT_EQ(progressed.last().at(0).toInt(), 38);
    EXPECT_EQ(runs, 1);

    viewer.updateStatus();
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 1 de 38"));
    viewer.setStatusTotalFormat(QStringLiteral("Page %1 of %2"));
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Page 1 of 38"));
}

TEST_F(BackgroundLayoutTest, stopsAtOnceAndANewRunStartsItAgain)
{
    showFirstPage();
    QCoreApplication::processEvents(); // a slice or two
    layout.stop();
    const int produced = report.pagesProduced();
    QTest::qWait(50);
    EXPECT_FALSE(layout.isActive());
    EXPECT_EQ(report.pagesProduced(), produced);
    EXPECT_FALSE(report.isComplete());

    report.print(); // a new showing of the same report
    EXPECT_TRUE(layout.isActive());
    report.regenerate(); // dropped pages wait for their first request
    EXPECT_FALSE(layout.isActive());
}

TEST_F(BackgroundLayoutTest, anErrorIsReportedOnceAndThePagesBeforeItStay)
{
    failAtRow(100); // on page 13
    QSignalSpy failed(&layout, &BackgroundLayout::failed);
    QSignalSpy finished(&layout, &BackgroundLayout::finished);
    showFirstPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() > 0; }, 10000));
    QTest::qWait(20);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(layout.isActive());
    EXPECT_TRUE(report.failed());
    EXPECT_FALSE(report.isComplete());
    EXPECT_EQ(report.pagesProduced(), 12);

    // The pages stay, and asking beyond them neither runs the report again nor fails again.
    viewer.gotoPage(5);
    EXPECT_EQ(viewer.absolutePageNo(), 5);
    viewer.lastPage();
    EXPECT_EQ(viewer.absolutePageNo(), 12);
    viewer.gotoPage(30);
    EXPECT_EQ(viewer.absolutePageNo(), 12);
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 12"));
    EXPECT_EQ(runs, 1);

    report.print(); // a fresh run starts from the first row
    EXPECT_FALSE(report.failed());
    EXPECT_EQ(runs, 2);
}

// A band handler that waits in a nested event loop (a message, a slow server) while the viewer
// asks for a page: the background slices meanwhile leave the run alone.
TEST_F(BackgroundLayoutTest, aHandlerWaitingInANestedLoopIsNotSteppedInto)
{
    report.detail().beforePrint = [this](report::Band &) {
        if (pipeline.value(QStringLiteral("NAME")) == QStringLiteral("row 50"))
            QTest::qWait(50);
    };
    showFirstPage();
    ASSERT_TRUE(layout.isActive());
    EXPECT_EQ(report.pageCount(), 38);
    QStringList rows;
    for (const report::Page &page : report.document().pages) {
        for (const report::DisplayItem &item : page.items) {
            const QString text = page.textOf(item).toString();
            if (text.startsWith(QStringLiteral("row ")))
                rows.append(text);
        }
    }
    ASSERT_EQ(rows.size(), 300);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(rows[i], QStringLiteral("row %1").arg(i + 1));
    EXPECT_EQ(runs, 1);
}

// Printing what the preview shows never prints a run cut short by an error as if it were whole:
// it runs the report again, from its first row.
TEST_F(BackgroundLayoutTest, printingAStoppedRunRunsItAgain)
{
    const QString file = testsupport::tempDir() + QStringLiteral("/again.pdf");
    report::setPrintDialogFunction([&](QPrinter &printer, report::Report &) {
        printer.setOutputFileName(file);
        return true;
    });
    failAtRow(100);
    showFirstPage();
    EXPECT_THROW(report.pageCount(), std::runtime_error);
    ASSERT_TRUE(report.failed());

    EXPECT_THROW(viewer.print(), std::runtime_error); // the same row fails again
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(viewer.absolutePageNo(), 1); // its pages are shown

    report.detail().beforePrint = nullptr; // the database is back
    viewer.print();
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(report.isComplete());
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    report::setPrintDialogFunction({});
}

// Without any page to keep, a failed run starts again at the next request, as before.
TEST_F(BackgroundLayoutTest, aRunFailingOnItsFirstPageStartsAgain)
{
    failAtRow(2);
    EXPECT_THROW(report.hasPage(0), std::runtime_error);
    EXPECT_FALSE(report.failed());
    EXPECT_EQ(report.pagesProduced(), 0);
    EXPECT_THROW(report.hasPage(0), std::runtime_error);
    EXPECT_EQ(runs, 2);
}

} // namespace
