/*
 * Drives the preview window as a user would, with key strokes, zoom choices and shortcuts, and
 * checks what its viewer, page field and status label then show. The fixture builds a report over
 * rows held in memory; showAnd() opens the window on it, runs a test's script inside the modal
 * loop and closes the window again. Checks within a script look at the open window, while those
 * after showAnd() read counters that callbacks filled in the meantime.
 */
#include "TestSupport.h"
#include "base/FormatSettings.h"
#include "forms/AppExceptions.h"
#include "forms/Dialogs.h"
#include "forms/U_Preview.h"
#include "forms/controls/NumEdit.h"
#include "report/PageViewer.h"
#include "report/Pipeline.h"
#include "report/Report.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A five-page report on a tall page, shown in the preview window at 150 % so pages scroll.
class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base::useLocaleSeparators(QStringLiteral("pt_BR"));
        report.setPaperSize(QSizeF(100, 200));
        report.setMargins({10, 10, 10, 10});
        report.setPipeline(&pipeline);
        // The paper leaves 200 - 2 * 10 = 180 between the margins, so ten details of 18 fit on a
        // page and the 45 rows added below make five pages, the last one half full.
        report.detail().setHeight(18);
        report.detail().addField(QStringLiteral("NAME"), QRectF(0, 0, 50, 4), font);
        report.beforePrint = [this](report::Report &) { ++runs; };
        for (int i = 1; i <= 45; ++i)
            data.addRow({QStringLiteral("row %1").arg(i)});
        forms::setExceptionHandler(
            [this](const std::exception_ptr &e) { errors.append(forms::exceptionText(e)); });
    }
    void TearDown() override
    {
        // Both hooks can hold lambdas that refer to the fixture or to a test's locals, so neither
        // may stay set once the test is over.
        forms::setExceptionHandler({});
        forms::setDialogScript({});
    }

    // Shows the window modally; the script runs inside the window's loop, then closes it.
    void showAnd(const std::function<void(forms::TF_Preview &)> &script)
    {
        std::unique_ptr<forms::TF_Preview> window(forms::createForm<forms::TF_Preview>());
        forms::TF_Preview *w = window.get();
        // Queued before Execute() blocks, the timer fires once the window's own loop runs. With w
        // as its context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, w, [&, w] {
            QApplication::setActiveWindow(w);
            w->activateWindow();
            QTest::qWait(10);
            script(*w);
            // Ends the modal loop so that Execute() returns. A failed ASSERT in the script leaves
            // only the script, so this click still comes and the test cannot hang there.
            w->B_Sair->click();
        });
        report.setDeviceType(report::Device::Screen);
        w->Execute(report);
    }

    void key(forms::TF_Preview &w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(w.NumEdit1, k, mods);
    }

    // The pipeline points at data and the report at the pipeline; declared in this order, each is
    // destroyed before the object it points at.
    report::MemoryDataSource data{{QStringLiteral("NAME")}};
    report::Pipeline pipeline{&data, QStringLiteral("rows")};
    report::Report report;
    const report::Font font{QStringLiteral("Arial"), 8};
    int runs = 0;
    QStringList errors;
};

TEST_F(PreviewTest, GeneratesOncePerShowing)
{
    showAnd([&](forms::TF_Preview &w) {
        EXPECT_TRUE(w.executed());
        EXPECT_TRUE(w.NumEdit1->hasFocus());
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 1);
        EXPECT_EQ(w.AdrockComboBox1->currentIndex(), 0);
        w.AdrockComboBox1->setFocus(); // leaving the page field and coming back
        w.NumEdit1->setFocus();
        EXPECT_EQ(w.L_Status->text(), w.ppViewer1->statusText());
        QDir().mkpath(testsupport::buildDir() + QStringLiteral("/screenshots"));
        w.grab().save(testsupport::buildDir() + QStringLiteral("/screenshots/preview.png"));
    });
    // The focus change inside the script must not have generated the report again, but a second
    // showing must, which brings the count to 2.
    EXPECT_EQ(runs, 1);
    showAnd([](forms::TF_Preview &) {});
    EXPECT_EQ(runs, 2);
}

TEST_F(PreviewTest, PageKeysScrollWithinAPageAndTurnAtItsEdges)
{
    showAnd([&](forms::TF_Preview &w) {
        report::PageViewer &v = *w.ppViewer1;
        w.AdrockComboBox1->setCurrentText(QStringLiteral("150%"));
        // Without something to scroll, bottom would be zero or less and the checks below could not
        // tell scrolling from turning the page.
        ASSERT_GT(v.verticalRange(), v.visibleHeight());
        const int bottom = v.verticalRange() - v.visibleHeight();

        key(w, Qt::Key_PageUp); // at the top of the first page: stays there, scrolls down
        EXPECT_EQ(v.absolutePageNo(), 1);
        EXPECT_EQ(v.verticalPosition(), bottom);
        key(w, Qt::Key_PageDown); // at the bottom: next page, at its top
        EXPECT_EQ(v.absolutePageNo(), 2);
        EXPECT_EQ(v.verticalPosition(), 0);
        key(w, Qt::Key_PageDown); // inside the page: ten steps down
        EXPECT_EQ(v.absolutePageNo(), 2);
        EXPECT_EQ(v.verticalPosition(), std::min(bottom, 10 * v.verticalLineStep()));
        // One line down and one line up cancel out, so the position is the one from before.
        key(w, Qt::Key_Down);
        key(w, Qt::Key_Up);
        EXPECT_EQ(v.verticalPosition(), std::min(bottom, 10 * v.verticalLineStep()));

        key(w, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier); // not exactly Ctrl
        EXPECT_EQ(v.absolutePageNo(), 2);
        EXPECT_EQ(v.verticalPosition(), bottom);
        key(w, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(v.absolutePageNo(), 5);
        key(w, Qt::Key_PageDown); // at the bottom of the last page, also turns: to its top
        EXPECT_EQ(v.absolutePageNo(), 5);
        EXPECT_EQ(v.verticalPosition(), 0);
        key(w, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(v.absolutePageNo(), 1);
        EXPECT_EQ(w.NumEdit1->value(), 1.0);
    });
}

TEST_F(PreviewTest, ZoomItemsAndTheTypedPage)
{
    showAnd([&](forms::TF_Preview &w) {
        report::PageViewer &v = *w.ppViewer1;
        w.AdrockComboBox1->setCurrentText(QStringLiteral("Tamanho Normal"));
        // Compared with the result of "100%" and then with the number itself, so the two items
        // agree and both really mean 100.
        const int normal = v.zoomPercentage();
        w.AdrockComboBox1->setCurrentText(QStringLiteral("100%"));
        EXPECT_EQ(v.zoomPercentage(), normal);
        EXPECT_EQ(normal, 100);
        EXPECT_TRUE(w.NumEdit1->hasFocus()); // back to the page field after a zoom
        w.AdrockComboBox1->setCurrentText(QStringLiteral("Página Inteira"));
        EXPECT_EQ(v.zoomSetting(), report::PageViewer::ZoomSetting::WholePage);

        // The field already holds the current page; with its text selected, the typed 4 replaces
        // that number instead of joining it.
        w.NumEdit1->selectAll();
        QTest::keyClicks(w.NumEdit1, QStringLiteral("4"));
        key(w, Qt::Key_Return);
        EXPECT_EQ(v.absolutePageNo(), 4);
        EXPECT_TRUE(w.NumEdit1->hasFocus());

        // A value that is no whole number reaches the exception handling; the page stays.
        w.NumEdit1->setDecimals(2);
        // The two decimals set above let the field hold 2.5 as it is, so Return meets a fraction
        // and not a rounded page number.
        w.NumEdit1->setValue(2.5);
        key(w, Qt::Key_Return);
        EXPECT_EQ(v.absolutePageNo(), 4);
        EXPECT_EQ(errors.size(), 1);
    });
}

TEST_F(PreviewTest, MenuShortcutsWorkAnywhereInTheWindow)
{
    int prints = 0;
    // Stands in for the user at the print dialog: it counts the request and answers Rejected, so
    // nothing waits for input and nothing is printed.
    forms::setDialogScript([&](QDialog &) {
        ++prints; // the print dialog of the shown report
        return std::optional<int>(QDialog::Rejected);
    });
    showAnd([&](forms::TF_Preview &w) {
        // The keys go to the window itself, not to the page field as key() sends them, so a
        // handler on that field alone would not be enough.
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(w.AdrockComboBox1->hasFocus());
        QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier);
        EXPECT_TRUE(w.NumEdit1->hasFocus());
        QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(w.isVisible()); // printing leaves the window open
    });
    EXPECT_EQ(prints, 1);
}

} // namespace
