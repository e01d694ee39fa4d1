/*
 * Drives the print preview window the way a user would: page field, status text, closing, and the
 * find box with its highlights. The fixture builds a 40-page report from rows in memory, and
 * show() runs each test's script inside the window's modal loop. Pages are laid out in the
 * background while that loop turns, so a script either stops the layout to look at a half-made
 * report or waits until it is complete. Errors reported meanwhile land in errors, which most tests
 * expect to stay empty.
 */
#include "TestSupport.h"
#include "base/FormatSettings.h"
#include "base/LanguageDispatch.h"
#include "forms/AppExceptions.h"
#include "forms/FindBox.h"
#include "forms/U_Preview.h"
#include "forms/controls/NumEdit.h"
#include "report/BackgroundLayout.h"
#include "report/PageViewer.h"
#include "report/Pipeline.h"
#include "report/Report.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// 400 product lines of 18 mm on a tall page, 10 to a page: 40 pages. Three mention coffee, two
// of them on page 1; one has "Picanha" split over its two elements.
class PreviewFindTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base::useLocaleSeparators(QStringLiteral("pt_BR"));
        report.setPaperSize(QSizeF(100, 200));
        report.setMargins({10, 10, 10, 10});
        report.setPipeline(&pipeline);
        // The 200 mm page less two margins of 10 leaves 180 mm, and 180 / 18 gives the 10 rows to
        // a page.
        report.detail().setHeight(18);
        report.detail().addField(QStringLiteral("NAME"), QRectF(0, 0, 50, 4), font);
        report.detail().addField(QStringLiteral("BOX"), QRectF(50, 0, 30, 4), font);
        for (int i = 1; i <= 400; ++i)
            data.addRow({QStringLiteral("Produto %1").arg(i), QStringLiteral("Cx %1").arg(i)});
        // Row indexes start at zero, so 2, 7 and 8 lie on page 1, which holds 0 to 9. Index 214
        // has 21 full pages before it and lies on page 22.
        data.row(2) = {QStringLiteral("Café Torrado"), QStringLiteral("Cx 3")};
        data.row(7) = {QStringLiteral("Pica"), QStringLiteral("nha Bovina")};
        data.row(8) = {QStringLiteral("Pó de CAFÉ"), QStringLiteral("Cx 9")};
        data.row(214) = {QStringLiteral("cafe moído"), QStringLiteral("Cx 215")}; // page 22
        forms::setExceptionHandler(
            [this](const std::exception_ptr &e) { errors.append(forms::exceptionText(e)); });
    }
    void TearDown() override { forms::setExceptionHandler({}); }

    // Shows the window modally and runs the script inside its loop; the script closes it.
    void show(const std::function<void(forms::TF_Preview &)> &script,
              const std::function<void(forms::TF_Preview &)> &before = {})
    {
        std::unique_ptr<forms::TF_Preview> window(forms::createForm<forms::TF_Preview>());
        forms::TF_Preview *w = window.get();
        if (before)
            before(*w);
        // Queued before Execute, the script starts once the modal loop runs. Called directly, it
        // would find a window not yet shown, and called after Execute, one already closed.
        QTimer::singleShot(0, w, [&, w] {
            // Focus checks and shortcuts need an active window.
            QApplication::setActiveWindow(w);
            w->activateWindow();
            script(*w);
            // Some scripts close the window themselves. For the others, and when an ASSERT leaves
            // a script early, this click ends the loop so that Execute can return.
            if (w->isVisible())
                w->B_Sair->click();
        });
        report.setDeviceType(report::Device::Screen);
        w->Execute(report);
    }

    static bool waitForAllPages(forms::TF_Preview &w)
    {
        // The wait keeps the event loop turning, which the background layout needs to go on; it
        // gives up after 20 seconds.
        return QTest::qWaitFor([&] { return w.ppViewer1->report()->isComplete(); }, 20000);
    }

    static QString count(forms::TF_Preview &w) { return w.FindBox1->L_Ocorrencias->text(); }

    // Key by key, accented letters too.
    static void type(QWidget *widget, const QString &text)
    {
        for (const QChar c : text) {
            // QTest's character keys cover ASCII. Other letters are sent as an unknown key that
            // carries its text, which is what an edit inserts.
            if (c.unicode() < 128)
                QTest::keyClick(widget, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }

    // The pipeline holds the address of data and the report that of the pipeline. Declared in this
    // order, each is destroyed before what it points to.
    report::MemoryDataSource data{{QStringLiteral("NAME"), QStringLiteral("BOX")}};
    report::Pipeline pipeline{&data, QStringLiteral("rows")};
    report::Report report;
    const report::Font font{QStringLiteral("Arial"), 8};
    QStringList errors;
};

TEST_F(PreviewFindTest, StatusBeforeAndAfterTheTotalInTheWindowsLanguage)
{
    // Languages 1 and 2 share the Portuguese wording and 3 is English. The total is missing from
    // the first text because it is unknown until the last page exists.
    const struct
    {
        int language;
        const char *before, *after;
    } cases[] = {{1, "Página 1", "Página 1 de 40"},
                 {2, "Página 1", "Página 1 de 40"},
                 {3, "Page 1", "Page 1 of 40"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // Declared outside show(), the dispatcher outlives the window that uses it. It is attached
        // in the step before Execute, so the window opens in the chosen language.
        base::LanguageDispatcher dispatcher;
        dispatcher.setActiveLanguage(c.language);
        show(
            [&](forms::TF_Preview &w) {
                // Stopping at once keeps the report incomplete while the first text is read.
                w.Background->stop();
                EXPECT_EQ(w.L_Status->text(), QString::fromUtf8(c.before));
                w.Background->setReport(&report); // carries on
                ASSERT_TRUE(waitForAllPages(w));
                EXPECT_EQ(w.L_Status->text(), QString::fromUtf8(c.after));
            },
            [&](forms::TF_Preview &w) { w.siLang_F_Preview->setDispatcher(&dispatcher); });
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PreviewFindTest, PageFieldGoesBeyondThePagesProducedUpToTheLast)
{
    show([&](forms::TF_Preview &w) {
        w.Background->stop();
        const int produced = report.pagesProduced();
        // If 25 pages existed already, the jump below would not show that missing pages are
        // produced on demand.
        ASSERT_LT(produced, 25);
        w.NumEdit1->selectAll();
        QTest::keyClicks(w.NumEdit1, QStringLiteral("25"));
        QTest::keyClick(w.NumEdit1, Qt::Key_Return);
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 25);
        EXPECT_EQ(w.L_Status->text(), QStringLiteral("Página 25"));
        // Looking for page 999 lays out everything there is and ends on page 40. The report is
        // then complete, so the status gains its total, which page 25 did not yet have.
        w.NumEdit1->selectAll();
        QTest::keyClicks(w.NumEdit1, QStringLiteral("999"));
        QTest::keyClick(w.NumEdit1, Qt::Key_Return);
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 40);
        EXPECT_EQ(w.L_Status->text(), QStringLiteral("Página 40 de 40"));
    });
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PreviewFindTest, ClosingDuringTheBackgroundLayoutStopsIt)
{
    report::BackgroundLayout *background = nullptr;
    show([&](forms::TF_Preview &w) {
        background = w.Background;
        ASSERT_TRUE(background->isActive());
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(background->isActive());
    });
    const int produced = report.pagesProduced();
    // Fifty milliseconds of event loop would let a leftover layout step run; an unchanged page
    // count shows there was none.
    QTest::qWait(50);
    EXPECT_EQ(report.pagesProduced(), produced);
    EXPECT_FALSE(report.isComplete());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PreviewFindTest, AnErrorInTheBackgroundIsReportedOnceAndEarlierPagesStay)
{
    report.detail().beforePrint = [this](report::Band &) {
        // Product 300 is the last row of page 30 (300 / 10), so that page is never finished and 29
        // remain.
        if (pipeline.value(QStringLiteral("NAME")) == QStringLiteral("Produto 300"))
            throw std::runtime_error("ORA-01555: snapshot too old");
    };
    show([&](forms::TF_Preview &w) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 20000));
        // The extra wait gives a second report of the same error time to turn up.
        QTest::qWait(30);
        EXPECT_EQ(errors, QStringList{QStringLiteral("ORA-01555: snapshot too old")});
        QTest::keyClick(w.NumEdit1, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 29);
        // No total is shown, since the failed report never became complete.
        EXPECT_EQ(w.L_Status->text(), QStringLiteral("Página 29"));
        QTest::keyClick(w.NumEdit1, Qt::Key_PageUp);
        QTest::keyClick(w.NumEdit1, Qt::Key_PageUp);
        // Two presses go back a single page, so PageUp here scrolls by less than a full page.
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 28);
    });
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(PreviewFindTest, FindsWithoutRegardToCaseAndAccentsAndStepsWrapping)
{
    show([&](forms::TF_Preview &w) {
        // All pages must exist first, or the total of 3 would still be growing.
        ASSERT_TRUE(waitForAllPages(w));
        forms::FindBox &box = *w.FindBox1;
        report::PageViewer &v = *w.ppViewer1;
        EXPECT_TRUE(box.isHidden());
        QTest::keyClick(w.NumEdit1, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(box.isVisible());
        EXPECT_TRUE(box.edtLocalizar->hasFocus());

        // The plain capitals must match "Café", "CAFÉ" and "cafe" alike. The count is read right
        // after typing, without Return, so the search follows the text.
        QTest::keyClicks(box.edtLocalizar, QStringLiteral("CAFE"));
        EXPECT_EQ(count(w), QStringLiteral("1 de 3"));
        EXPECT_EQ(v.absolutePageNo(), 1);
        EXPECT_EQ(v.highlights().size(), 2u); // both matches of page 1 marked

        struct Step
        {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char *count;
            int page;
        };
        // Each step starts where the one before it ended. From match 1, Return and F3 go to 2 and
        // 3, the next F3 wraps to 1, and with Shift the way back leads to 3 and then 2.
        const Step steps[] = {{Qt::Key_Return, Qt::NoModifier, "2 de 3", 1},
                              {Qt::Key_F3, Qt::NoModifier, "3 de 3", 22},
                              {Qt::Key_F3, Qt::NoModifier, "1 de 3", 1},     // wraps to the first
                              {Qt::Key_F3, Qt::ShiftModifier, "3 de 3", 22}, // and to the last
                              {Qt::Key_Return, Qt::ShiftModifier, "2 de 3", 1}};
        for (const Step &s : steps) {
            QTest::keyClick(box.edtLocalizar, s.key, s.modifiers);
            EXPECT_EQ(count(w), QString::fromUtf8(s.count));
            EXPECT_EQ(v.absolutePageNo(), s.page) << s.count;
            // The page field has to follow the search as well, not just the viewer.
            EXPECT_EQ(w.NumEdit1->value(), s.page) << s.count;
        }
        EXPECT_EQ(w.L_Status->text(), QStringLiteral("Página 1 de 40"));

        // No match: the count says so and nothing moves; a split text is no match.
        for (const char *text : {"chocolate", "picanha"}) {
            // Selecting everything makes the new text replace the old instead of adding to it.
            box.edtLocalizar->selectAll();
            type(box.edtLocalizar, QString::fromUtf8(text));
            EXPECT_EQ(count(w), QStringLiteral("0 de 0")) << text;
            EXPECT_EQ(v.absolutePageNo(), 1) << text;
            EXPECT_TRUE(v.highlights().empty()) << text;
            // Stepping with an empty match list must leave the page alone.
            QTest::keyClick(box.edtLocalizar, Qt::Key_F3);
            EXPECT_EQ(v.absolutePageNo(), 1) << text;
        }
        box.edtLocalizar->selectAll();
        // The accent is typed this time. Only index 214 holds the word, so the viewer jumps to
        // page 22.
        type(box.edtLocalizar, QStringLiteral("moído"));
        EXPECT_EQ(count(w), QStringLiteral("1 de 1"));
        EXPECT_EQ(v.absolutePageNo(), 22);
    });
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PreviewFindTest, TheMatchIsScrolledIntoView)
{
    // Index 9 is the tenth and last row, 9 x 18 = 162 mm below the top margin. It is set before
    // show() because the layout reads the rows there.
    data.row(9) = {QStringLiteral("Açúcar"), QStringLiteral("Cx 10")}; // bottom of page 1
    show([&](forms::TF_Preview &w) {
        report::PageViewer &v = *w.ppViewer1;
        // Enlarged, the page is taller than the viewer, so its last row starts out of sight and
        // finding it has to scroll.
        w.AdrockComboBox1->setCurrentText(QStringLiteral("150%"));
        ASSERT_EQ(v.verticalPosition(), 0);
        w.B_Localiza->click();
        QTest::keyClicks(w.FindBox1->edtLocalizar, QStringLiteral("acucar"));
        EXPECT_EQ(count(w), QStringLiteral("1 de 1"));
        ASSERT_EQ(v.highlights().size(), 1u);
        const QRectF seen = v.highlightRect(v.highlights()[0]);
        EXPECT_GT(v.verticalPosition(), 0);
        // The highlight must lie wholly inside the visible height; a scroll that merely moved
        // would pass the check above but not these two.
        EXPECT_GE(seen.top(), 0);
        EXPECT_LE(seen.bottom(), v.visibleHeight());
    });
}

// Pages produced after the text was typed count as they come.
TEST_F(PreviewFindTest, PagesProducedLaterAddTheirMatches)
{
    show([&](forms::TF_Preview &w) {
        // Stopped before page 22 is made, the layout offers just the two matches of page 1.
        w.Background->stop();
        w.FindBox1->open();
        type(w.FindBox1->edtLocalizar, QStringLiteral("café"));
        EXPECT_EQ(count(w), QStringLiteral("1 de 2"));
        w.Background->setReport(&report);
        ASSERT_TRUE(waitForAllPages(w));
        // The total grows to 3 while the current match stays the first, so late pages do not move
        // the reader.
        EXPECT_EQ(count(w), QStringLiteral("1 de 3"));
    });
}

TEST_F(PreviewFindTest, EscClosesTheFindBoxFirstThenTheWindow)
{
    show([&](forms::TF_Preview &w) {
        w.FindBox1->open();
        QTest::keyClicks(w.FindBox1->edtLocalizar, QStringLiteral("cafe"));
        ASSERT_FALSE(w.ppViewer1->highlights().empty());
        // With the find box open, Esc belongs to it: the box hides, the marks go and the window
        // stays. The second Esc, sent to the page field, closes the window.
        QTest::keyClick(w.FindBox1->edtLocalizar, Qt::Key_Escape);
        EXPECT_TRUE(w.FindBox1->isHidden());
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.ppViewer1->highlights().empty());
        EXPECT_TRUE(w.NumEdit1->hasFocus()); // back where it was
        QTest::keyClick(w.NumEdit1, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
