/*
 * Checks the behaviour a print form hands down to its descendants, using a small descendant with a
 * few fields and one bound button. A click passes the exit handler of the focused field and a
 * guard against repeated clicks before it reaches the bound handler, and exceptions from either
 * end up in the fixture's error list. Flags on the form make a handler fail or click again, so a
 * test sets them first, then clicks, then reads the counters. The remaining tests cover the Enter
 * key, closing, and captions that follow the active language.
 */
#include "TestSupport.h"
#include "base/LanguageDispatch.h"
#include "forms/AppExceptions.h"
#include "forms/C_Print_Form5.h"
#include "forms/Dialogs.h"
#include "forms/TableGrid.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A report form as a descendant writes it: one handler for Visualiza, none for Imprime.
class ReportForm : public forms::TF_Print_Form5
{
public:
    ReportForm()
    {
        // Qt's tab order follows the order of creation, so Enter goes from edit to memo, table and
        // last. Creating the fields in another order would change where the Enter tests land.
        edit = new QLineEdit(this);
        place(edit, 8, 48, 100, 21);
        memo = new QPlainTextEdit(this);
        place(memo, 8, 80, 200, 60);
        table = new forms::TableGrid(this);
        place(table, 220, 80, 200, 60);
        last = new QLineEdit(this);
        place(last, 8, 150, 100, 21);
        bindEvent(B_Visualiza, Event::OnClick, QStringLiteral("VisualizaImprime"),
                  [this](QObject *sender) { VisualizaImprime(sender); });
        // Throws only while failExit is set, and keeps throwing until a test clears it, unlike the
        // flags used in VisualizaImprime(), which work once.
        bindEvent(edit, Event::OnExit, QStringLiteral("editExit"), [this](QObject *) {
            if (failExit)
                throw std::runtime_error("campo inválido");
        });
    }

    void VisualizaImprime(QObject *sender)
    {
        ++runs;
        senders.append(sender);
        if (clickAgain) {
            // Cleared before the nested click; otherwise a guard that let the click through would
            // recurse without end instead of giving a wrong count.
            clickAgain = false;
            B_Visualiza->click(); // arrives while this one runs
        }
        if (failNext) {
            // Reset before the throw, so the next click runs through normally.
            failNext = false;
            throw std::runtime_error("falhou");
        }
    }

    QLineEdit *edit;
    QPlainTextEdit *memo;
    forms::TableGrid *table;
    QLineEdit *last;
    int runs = 0;
    bool clickAgain = false, failNext = false, failExit = false;
    QList<QObject *> senders;
};

class PrintFormTest : public ::testing::Test
{
protected:
    QStringList errors;
    std::unique_ptr<ReportForm> form;
    void SetUp() override
    {
        forms::setMessageScript([](const forms::MessageRequest &) { return QMessageBox::Ok; });
        forms::setExceptionHandler(
            [this](const std::exception_ptr &e) { errors.append(forms::exceptionText(e)); });
        form.reset(forms::createForm<ReportForm>());
        form->show();
        // The focus checks need a window that is really on screen. If the wait fails, the ASSERT
        // ends SetUp() and the test body is not run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
    }
    void TearDown() override
    {
        // The form goes first, while the hooks are still in place, so a message or exception
        // raised during its destruction still finds them.
        form.reset();
        forms::setMessageScript({});
        forms::setExceptionHandler({});
    }
};

TEST_F(PrintFormTest, GuardDropsASecondClickWhileTheFirstRuns)
{
    form->clickAgain = true;
    form->B_Visualiza->click();
    EXPECT_EQ(form->runs, 1);
    EXPECT_TRUE(errors.isEmpty()); // the dropped click shows nothing
    // The guard must be released after the run, or the form would ignore later clicks. The sender
    // list shows that the one run came from the button itself.
    EXPECT_FALSE(form->botaoClicado());
    EXPECT_EQ(form->senders, QList<QObject *>{form->B_Visualiza});
}

TEST_F(PrintFormTest, AfterAFailureTheNextClickRuns)
{
    form->failNext = true;
    form->B_Visualiza->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("falhou")});
    // The guard has to open again when the handler leaves by an exception too. Run 1 throws and is
    // reported, run 2 completes, which gives the count of 2.
    EXPECT_FALSE(form->botaoClicado());
    form->B_Visualiza->click();
    EXPECT_EQ(form->runs, 2);
}

TEST_F(PrintFormTest, ButtonWithoutAHandlerDoesNothing)
{
    form->B_Imprime->click();
    EXPECT_EQ(form->runs, 0);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PrintFormTest, FieldExitRunsFirstAndItsFailureEndsTheClick)
{
    // The exit handler only matters while edit has the focus. QAbstractButton::click() does not
    // move the focus by itself, so the form has to run the exit before the button's handler.
    form->edit->setFocus();
    form->failExit = true;
    form->B_Visualiza->click();
    EXPECT_EQ(form->runs, 0);
    EXPECT_EQ(errors, QStringList{QStringLiteral("campo inválido")});
    form->failExit = false;
    // Focus is set again so that the second click also starts from the field, wherever the failed
    // one left it.
    form->edit->setFocus();
    form->B_Visualiza->click();
    EXPECT_EQ(form->runs, 1);
}

TEST_F(PrintFormTest, EnterMovesOnExceptInAMemo)
{
    form->edit->setFocus();
    QTest::keyClick(form->edit, Qt::Key_Return);
    EXPECT_TRUE(form->memo->hasFocus());
    QTest::keyClicks(form->memo, QStringLiteral("a"));
    QTest::keyClick(form->memo, Qt::Key_Return);
    QTest::keyClicks(form->memo, QStringLiteral("b"));
    // In the memo Return stays a line break: "a", Return, "b" gives two lines, and the focus does
    // not move.
    EXPECT_EQ(form->memo->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_TRUE(form->memo->hasFocus());
    EXPECT_EQ(form->edit->text(), QString());
}

// Unlike the single form's, the print form's rule does not spare a table grid.
TEST_F(PrintFormTest, EnterMovesOnFromATableGrid)
{
    form->table->setFocus();
    // The key goes to the view inside the grid, the widget whose focus is checked afterwards.
    QTest::keyClick(form->table->view(), Qt::Key_Return);
    EXPECT_FALSE(form->table->view()->hasFocus());
}

TEST_F(PrintFormTest, SairClosesAndExportarIsHidden)
{
    QDir().mkpath(testsupport::buildDir() + QStringLiteral("/screenshots"));
    form->grab().save(testsupport::buildDir() + QStringLiteral("/screenshots/print_form.png"));
    EXPECT_FALSE(form->B_Exportar->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Relatorio"));
    form->B_Sair->click();
    EXPECT_FALSE(form->isVisible());
}

} // namespace

namespace {
TEST_F(PrintFormTest, CaptionsAndHintsFollowTheDispatcher)
{
    base::LanguageDispatcher dispatcher;
    // Language 3 is active before the form is connected, so the captions must be brought up to
    // date by the connection itself, without waiting for a change.
    dispatcher.setActiveLanguage(3);
    form->siLang_F_Print_Form5->setDispatcher(&dispatcher);
    EXPECT_EQ(form->B_Visualiza->text(), QStringLiteral("&View"));
    EXPECT_EQ(form->B_Sair->toolTip(), QStringLiteral("Close the window"));
    dispatcher.setActiveLanguage(7); // not a language of the window: ignored
    // Still the text of language 3: an unknown number leaves the captions as they were instead of
    // clearing them or falling back to another language.
    EXPECT_EQ(form->B_Imprime->text(), QStringLiteral("&Print"));
    dispatcher.setActiveLanguage(2);
    EXPECT_EQ(form->B_Visualiza->text(), QStringLiteral("&Ver"));
    EXPECT_EQ(form->B_Imprime->toolTip(), QStringLiteral("Imprimir el informe"));
    dispatcher.setActiveLanguage(1);
    EXPECT_EQ(form->B_Sair->text(), QStringLiteral("&Sair"));
}
} // namespace
