/*
 * Drives real forms to check how bound event handlers run: what a base class sees at creation,
 * where exceptions go, how key preview and exit events arrive, and how modal dialogs are answered.
 * BaseForm binds the creation handler and ChildForm then adds click, exit and key handlers that
 * count their calls. Tests build the form through forms::createForm, act on its widgets and read
 * those counters. The fixture answers message boxes by script and collects their texts in boxes.
 */
#include "forms/Form.h"
#include "forms/AppExceptions.h"
#include "forms/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A base window whose creation handler captures the click handler its descendant bound.
class BaseForm : public forms::TForm
{
public:
    BaseForm()
    {
        button = new QPushButton(QStringLiteral("Go"), this);
        button->setObjectName(QStringLiteral("B_Go"));
        // The lookup happens when OnCreate fires, not when it is bound here. ChildForm binds the
        // click later, in its own constructor, so capturedName is filled just if creation is
        // signalled after the whole object is built.
        bindEvent(this, Event::OnCreate, QStringLiteral("FormCreate"), [this](QObject *) {
            const Binding *b = binding(button, Event::OnClick);
            capturedName = b ? b->handlerName : QString();
        });
    }
    QPushButton *button;
    QString capturedName;
};

class ChildForm : public BaseForm
{
public:
    ChildForm()
    {
        edit = new QLineEdit(this);
        other = new QLineEdit(this);
        bindEvent(button, Event::OnClick, QStringLiteral("B_GoClick"), [this](QObject *sender) {
            ++clicks;
            lastSender = sender;
            // 0 returns normally, 1 throws an ordinary error and 2 aborts. The count goes up
            // first, so failing clicks are counted too.
            if (failWith == 1)
                throw std::runtime_error("boom");
            if (failWith == 2)
                forms::Abort();
        });
        bindEvent(edit, Event::OnExit, QStringLiteral("editExit"), [this](QObject *) { ++exits; });
        bindKeyEvent(this, Event::OnKeyPress, QStringLiteral("FormKeyPress"),
                     [this](QObject *, int &key, Qt::KeyboardModifiers) {
                         // Zeroing key swallows Return before the focused edit gets it.
                         if (key == '\r') {
                             ++enters;
                             key = 0;
                         }
                     });
        setKeyPreview(true);
    }
    QLineEdit *edit;
    QLineEdit *other;
    int clicks = 0, exits = 0, enters = 0, failWith = 0;
    QObject *lastSender = nullptr;
};

class FormTest : public ::testing::Test
{
protected:
    QStringList boxes;
    void SetUp() override
    {
        // Answering by script keeps a message box from waiting for a user and blocking the run.
        forms::setMessageScript([this](const forms::MessageRequest &r) {
            boxes.append(r.text);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        // The installed functions capture the fixture or a test's locals, so they must go before
        // those do.
        forms::setMessageScript({});
        forms::setExceptionHandler({});
    }
};

TEST_F(FormTest, BaseCreationSeesTheDescendantsBinding)
{
    std::unique_ptr<ChildForm> f(forms::createForm<ChildForm>());
    EXPECT_EQ(f->capturedName, QStringLiteral("B_GoClick"));
    f->button->click();
    EXPECT_EQ(f->clicks, 1);
    EXPECT_EQ(f->lastSender, f->button);
}

TEST_F(FormTest, HandlerErrorsReachTheHookAndTheSilentAbortNothing)
{
    std::unique_ptr<ChildForm> f(forms::createForm<ChildForm>());
    f->failWith = 1;
    f->button->click(); // no hook yet: a plain error box with the error's text
    EXPECT_EQ(boxes, QStringList{QStringLiteral("boom")});

    QStringList hooked;
    forms::setExceptionHandler(
        [&](const std::exception_ptr &e) { hooked.append(forms::exceptionText(e)); });
    // The second "boom" goes to the hook and adds no box; the abort reaches neither. Three clicks
    // therefore leave one box and one hooked text.
    f->button->click();
    f->failWith = 2;
    f->button->click();
    EXPECT_EQ(hooked, QStringList{QStringLiteral("boom")});
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(f->clicks, 3);
}

TEST_F(FormTest, KeyPreviewAndExit)
{
    std::unique_ptr<ChildForm> f(forms::createForm<ChildForm>());
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    f->activateWindow();
    f->edit->setFocus();
    QTest::keyClicks(f->edit, QStringLiteral("ab"));
    QTest::keyClick(f->edit, Qt::Key_Return);
    EXPECT_EQ(f->edit->text(), QStringLiteral("ab"));
    EXPECT_EQ(f->enters, 1);
    f->other->setFocus();
    EXPECT_EQ(f->exits, 1);
}

TEST_F(FormTest, DialogScriptAnswersModalDialogs)
{
    forms::setDialogScript([](QDialog &) { return std::optional<int>(QDialog::Accepted); });
    std::unique_ptr<ChildForm> f(forms::createForm<ChildForm>());
    EXPECT_EQ(f->showModal(), QDialog::Accepted);
    // TearDown does not reset the dialog script, so the test does it itself.
    forms::setDialogScript({});
}

} // namespace
