/*
 * Exercises the numeric edit as a live widget through simulated keys, clicks and focus changes.
 * The fixture puts it in a window with a plain line edit, so that focus has somewhere to go, and
 * counts beeps, entries and exits. The tests compare these counters with the text, the painted
 * text and the value to tell a refused key, a failed range check and a completed leave apart.
 * Focus works only in an active window, so the setup waits for activation before a test begins.
 */
#include "base/FormatSettings.h"
#include "forms/Form.h"
#include "forms/controls/NumEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using forms::TNumEdit;

namespace {

// A window with the numeric edit followed by a plain line edit in tab order.
class NumEditWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base::useLocaleSeparators(QStringLiteral("pt_BR"));
        // The beep handler is shared by all controls of the type, so the previous one is kept for
        // TearDown to put back.
        m_previousBeep = TNumEdit::setBeepHandler([this] { ++beeps; });
        window = std::make_unique<QWidget>();
        edit = new TNumEdit(window.get());
        other = new QLineEdit(window.get());
        edit->setGeometry(10, 10, 240, 26);
        other->setGeometry(10, 50, 240, 26);
        window->resize(260, 90);
        QObject::connect(edit, &TNumEdit::entered, [this] { ++enters; });
        QObject::connect(edit, &TNumEdit::exited, [this] { ++exits; });
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Showing the window may already have given the edit the focus. Moving it away and then
        // clearing the counters makes each test start from zero entries and exits.
        other->setFocus();
        enters = 0;
        exits = 0;
    }

    void TearDown() override
    {
        // The window goes first, while the handler can still count into the live fixture. The
        // handler captures this fixture, so it must be replaced before the fixture is destroyed.
        window.reset();
        TNumEdit::setBeepHandler(m_previousBeep);
    }

    void enterEdit()
    {
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
    }

    std::unique_ptr<QWidget> window;
    // Both edits are children of the window, which deletes them; the pointers dangle once the
    // window is reset.
    TNumEdit *edit = nullptr;
    QLineEdit *other = nullptr;
    int beeps = 0;
    int enters = 0;
    int exits = 0;

private:
    std::function<void()> m_previousBeep;
};

TEST_F(NumEditWidget, TypedNumberShowsPlainWhileFocusedAndSeparatedAfterLeaving)
{
    enterEdit();
    QTest::keyClicks(edit, QStringLiteral("1234"));
    EXPECT_EQ(edit->text(), QStringLiteral("1234"));
    EXPECT_DOUBLE_EQ(edit->value(), 1234);

    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("1234")) << "separators are drawn, never stored";
    // Painting adds the grouping dot and pads to two decimals, while the stored text stays "1234".
    EXPECT_EQ(edit->paintedText(), QStringLiteral("1.234,00"));
    // Grabbing the widget makes it really paint, so the paint code runs here and not just the text
    // it would draw.
    EXPECT_FALSE(edit->grab().isNull());
    // Switching the separator off removes the grouping only; the two decimals are still painted.
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->paintedText(), QStringLiteral("1234,00"));
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
}

TEST_F(NumEditWidget, EnteringRewritesTheValueAndSelectsAll)
{
    // The text is set with a grouping dot and one decimal. Entering converts it to 1234.5 and
    // writes that back without the dot and with two decimals.
    edit->setText(QStringLiteral("1.234,5"));
    enterEdit();
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(enters, 1);

    // With all text selected the minus replaces it, as right after entering the field.
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("-"));
    QTest::keyClicks(edit, QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(edit->value(), -5);
}

TEST_F(NumEditWidget, FirstClickSelectsAllAndASecondPlacesTheCaret)
{
    // Two clicks are needed: the one that brings the focus selects everything, and only a click in
    // the focused field sets the caret.
    edit->setValue(1234.5);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(30, 13));
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1234,50"));

    QApplication::processEvents(); // the line edit places its text when it paints
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(230, 13));
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(edit->cursorPosition(), edit->cursorPositionAt(QPoint(230, 13)));
    // In "1234,50" position 4 lies just before the separator, so a larger one shows that the click
    // near the right edge landed among the decimals or at the end.
    EXPECT_GT(edit->cursorPosition(), 4) << "the caret goes where the user clicked";
}

TEST_F(NumEditWidget, KeysGoThroughTheFilter)
{
    enterEdit();
    QTest::keyClicks(edit, QStringLiteral("12.5"));
    EXPECT_EQ(edit->text(), QStringLiteral("12,5")) << "'.' types the decimal separator";

    // The minus toggles the sign wherever the caret is: here it stands at the end, and yet the
    // sign goes to the front and comes off again.
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("-12,5"));
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("12,5"));
    EXPECT_EQ(beeps, 0);

    // Three refused strokes follow, each worth one beep, and the text must come through them
    // unchanged.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(beeps, 3) << "Enter, Ctrl+A and a letter are refused";
    EXPECT_EQ(edit->text(), QStringLiteral("12,5"));

    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("2,5")) << "keys that type nothing work as usual";

    QGuiApplication::clipboard()->setText(QStringLiteral("ab7"));
    // The caret is at 0 after Home and Delete, so "ab7" lands before "2,5". The value skips the
    // letters and reads 72.5.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("ab72,5")) << "pasted text is not filtered";
    EXPECT_DOUBLE_EQ(edit->value(), 72.5);

    // Ctrl+A is refused by the filter, so the whole text is selected with Home and Shift+End
    // before the cut.
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ab72,5"));
}

TEST_F(NumEditWidget, ReadOnlyControlIgnoresTyping)
{
    edit->setValue(12.5);
    edit->setReadOnly(true);
    enterEdit();
    // End drops any selection first, so a key that slipped through would show up as an extra
    // character or a sign.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Minus);
    QTest::keyClicks(edit, QStringLiteral("7,"));
    EXPECT_EQ(edit->text(), QStringLiteral("12,50"));
}

TEST_F(NumEditWidget, TextCannotGrowBeyondTheVisibleWidth)
{
    // How many digits fit depends on the font, so the test fixes no number and only requires some
    // but not all of the 12.
    edit->resize(40, 26);
    enterEdit();
    QTest::keyClicks(edit, QStringLiteral("123456789012"));
    const QString typed = edit->text();
    EXPECT_LT(typed.size(), 12);
    EXPECT_GT(typed.size(), 0);
    // Each digit that does not fit is refused with one beep: if 4 fit, there are 8 beeps.
    EXPECT_EQ(beeps, 12 - typed.size());
    // A full field must still accept Backspace, or the user could not correct it.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), typed.chopped(1));
}

TEST_F(NumEditWidget, DecimalsChangeRewritesTheTextRounded)
{
    edit->setText(QStringLiteral("12,75"));
    // Set by name, the property must act like the setter: 12,75 becomes 13 at once, without a
    // focus change.
    edit->setProperty("Decimals", 0);
    EXPECT_EQ(edit->text(), QStringLiteral("13"));
    edit->setText(QStringLiteral("12,26"));
    edit->setDecimals(1);
    EXPECT_EQ(edit->text(), QStringLiteral("12,3"));
    // -0.25 is exact in binary and therefore a true tie, which is rounded away from zero to -0,3.
    // The property then answers the rounded number, not the one that was set.
    edit->setProperty("Value", -0.25);
    EXPECT_EQ(edit->text(), QStringLiteral("-0,3"));
    EXPECT_DOUBLE_EQ(edit->property("Value").toDouble(), -0.3);
}

// Every way out of the field: the check stops the leave, keeps the focus and withholds the exit.
enum class Leave { Tab, Click, FocusInCode };

// Tab is sent to whichever widget has the focus, while the other two ways act on the target
// directly. After a refused leave the same call can therefore be repeated.
void leave(Leave how, QLineEdit *target)
{
    switch (how) {
    case Leave::Tab:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        break;
    case Leave::Click:
        QTest::mouseClick(target, Qt::LeftButton);
        break;
    case Leave::FocusInCode:
        target->setFocus();
        break;
    }
}

// GoogleTest finds this overload through the enum's namespace and uses it to print the parameter
// in failure messages.
void PrintTo(Leave how, std::ostream *os)
{
    *os << int(how);
}

// Adding the parameter interface to the existing fixture reuses its window and counters, so each
// way of leaving starts from the same setup.
class NumEditLeave : public NumEditWidget, public ::testing::WithParamInterface<Leave>
{
};

// Leaves the field three times: out of range without a handler, out of range with one, and finally
// with a value that passes.
TEST_P(NumEditLeave, OutOfRangeKeepsTheFocusAndWithholdsTheExit)
{
    edit->setMinValue(1);
    edit->setMaxValue(10);
    enterEdit();
    QTest::keyClicks(edit, QStringLiteral("11"));

    leave(GetParam(), other);
    EXPECT_TRUE(edit->hasFocus());
    // The refused text is left selected, so the next typing replaces it; the "10" typed further
    // down depends on this.
    EXPECT_EQ(edit->selectedText(), QStringLiteral("11"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(enters, 1) << "taking the focus back is no new entry";

    int handled = 0;
    // Connected only after the first attempt, so that one shows the default beep and the second
    // shows the handler taking its place.
    QObject::connect(edit, &TNumEdit::outOfRange, [&] { ++handled; });
    leave(GetParam(), other);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(beeps, 1) << "a range handler replaces the beep";

    // 10 equals the maximum and must pass, because the limits themselves belong to the range.
    QTest::keyClicks(edit, QStringLiteral("10"));
    leave(GetParam(), other);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(exits, 1);
}

INSTANTIATE_TEST_SUITE_P(NumEdit, NumEditLeave,
                         ::testing::Values(Leave::Tab, Leave::Click, Leave::FocusInCode),
                         [](const auto &info) {
                             switch (info.param) {
                             case Leave::Tab:
                                 return std::string("tab");
                             case Leave::Click:
                                 return std::string("click");
                             case Leave::FocusInCode:
                                 return std::string("focus_in_code");
                             }
                             // Needed for a value outside the enumerators, where the switch
                             // returns nothing.
                             return std::string();
                         });

// The control clicked while the first one fails its check never really gets the focus: it must
// not run a check of its own (two beeps, or the two fields taking the focus from each other).
TEST_F(NumEditWidget, ClickOnAnotherFailingFieldBeepsOnce)
{
    auto *second = new TNumEdit(window.get());
    second->setGeometry(10, 50, 240, 26);
    // A child added to a window that is already visible stays hidden until it is shown. It lies
    // exactly over the plain line edit, so it is the one that receives the click.
    second->show();
    int secondExits = 0;
    QObject::connect(second, &TNumEdit::exited, [&] { ++secondExits; });
    for (TNumEdit *field : {edit, second}) {
        field->setMinValue(1);
        field->setMaxValue(10);
        // Setting 11 is accepted although the limit is 10, because the range is checked on leaving
        // and not on assignment.
        field->setValue(11);
    }
    enterEdit();
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(secondExits, 0);
}

TEST_F(NumEditWidget, MinimumAloneRejectsEveryValue)
{
    edit->setMinValue(5);
    // The value equals the minimum and is still refused, so setting a minimum without a maximum
    // does not give a range open at the top.
    edit->setValue(5);
    enterEdit();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(exits, 0);
}

TEST_F(NumEditWidget, RangeHandlerMayMoveTheFocusAway)
{
    edit->setMinValue(1);
    edit->setMaxValue(10);
    // The handler moves the focus during the failed check. The control must then not pull it back,
    // but the leave still counts as failed and no exit is reported.
    QObject::connect(edit, &TNumEdit::outOfRange, other, [this] { other->setFocus(); });
    enterEdit();
    QTest::keyClicks(edit, QStringLiteral("0"));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(beeps, 0);
}

TEST_F(NumEditWidget, AnotherWindowTakingTheFocusIsNoLeave)
{
    edit->setMinValue(1);
    edit->setMaxValue(10);
    enterEdit();
    QTest::keyClicks(edit, QStringLiteral("11"));
    QWidget popup;
    popup.show();
    // Activating another window takes the keyboard focus away without a move inside this one, so
    // the invalid 11 must raise no check.
    popup.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&popup));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(edit->hasFocus());
    // The text is still "11" and not "11,00": coming back is no new entry, so nothing is
    // rewritten.
    EXPECT_EQ(edit->text(), QStringLiteral("11"));
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(enters, 1);
}

// A form binds its exit handler to the control's exit, which a failed check withholds.
TEST_F(NumEditWidget, FormExitHandlerRunsOnlyAfterAPassingCheck)
{
    forms::TForm form;
    auto *field = new TNumEdit(&form);
    auto *next = new QLineEdit(&form);
    field->setGeometry(10, 10, 120, 26);
    next->setGeometry(10, 50, 120, 26);
    field->setMinValue(1);
    field->setMaxValue(10);
    int formExits = 0;
    // Bound on the form rather than connected to the control's signal, so this covers the path
    // from the control's exit to the form's handler.
    form.bindEvent(field, forms::TForm::Event::OnExit, QStringLiteral("fieldExit"),
                   [&](QObject *) { ++formExits; });
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("0"));
    next->setFocus();
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(formExits, 0);
    // 3 lies within 1 to 10, so the second attempt to leave passes and the handler runs for the
    // first time.
    QTest::keyClicks(field, QStringLiteral("3"));
    next->setFocus();
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(formExits, 1);
}

// Random keystrokes through the real widget: the text stays a number with at most one
// separator and at most Decimals digits after it (no paste here).
TEST_F(NumEditWidget, RandomTypingKeepsTheTextANumber)
{
    // Each run takes a fresh seed and puts it in the trace, so a failing run can be repeated by
    // using that number here.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto pick = [&](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    struct Stroke
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Deleting, caret moves, cutting and undo are mixed in because they can change the text or the
    // place of the next key without typing a character. Ctrl+V is left out, since pasted text is
    // not filtered and would break the limits below.
    const Stroke strokes[] = {
        {Qt::Key_0, {}},
        {Qt::Key_1, {}},
        {Qt::Key_5, {}},
        {Qt::Key_9, {}},
        {Qt::Key_Comma, {}},
        {Qt::Key_Period, {}},
        {Qt::Key_Minus, {}},
        {Qt::Key_A, {}},
        {Qt::Key_Backspace, {}},
        {Qt::Key_Delete, {}},
        {Qt::Key_Left, {}},
        {Qt::Key_Right, {}},
        {Qt::Key_Home, {}},
        {Qt::Key_End, {}},
        {Qt::Key_Left, Qt::ShiftModifier},
        {Qt::Key_Return, {}},
        {Qt::Key_Right, Qt::ShiftModifier},
        {Qt::Key_C, Qt::ControlModifier},
        {Qt::Key_X, Qt::ControlModifier},
        {Qt::Key_Z, Qt::ControlModifier},
    };
    edit->resize(400, 26);
    enterEdit();
    // Matches the separator of the locale chosen in SetUp; changing one requires changing the
    // other.
    const QChar separator = QChar(u',');
    for (int i = 0; i < 3000; ++i) {
        // Happens once in 201 draws, about 15 times in 3000 steps. The change rewrites the text,
        // so the limit below must hold at once for the new number of decimals.
        if (pick(0, 200) == 0) {
            edit->setDecimals(pick(0, 4));
        } else {
            const Stroke &s = strokes[pick(0, int(std::size(strokes)) - 1)];
            QTest::keyClick(edit, s.key, s.modifiers);
        }
        const QString text = edit->text();
        const qsizetype p = text.indexOf(separator);
        ASSERT_LE(text.count(separator), 1) << text.toStdString();
        ASSERT_LE(p < 0 ? 0 : text.size() - p - 1, edit->decimals()) << text.toStdString();
    }
}

} // namespace
