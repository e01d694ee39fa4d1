/*
 * Plays long random sessions against the keystroke logic and checks after each step that the edit
 * state still holds together. A session draws an action, applies it to its one text, selection and
 * clipboard, and then requires a selection inside the text and a finite value. How strictly
 * separators and decimals are limited depends on whether pasted text may be in the field. The same
 * sessions run with and without pasting, and a failure reports the seed that leads back to it.
 */
#include "EditStateNotation.h"

#include "base/FormatSettings.h"
#include "forms/controls/NumEditCore.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

using controlstest::notation;
using forms::EditState;
using forms::NumEditCore;
namespace numkey = forms::numkey;

namespace {

int separatorCount(const QString &text)
{
    return int(text.count(NumEditCore::decimalSeparator()));
}

// Characters after the first separator.
int decimalLength(const QString &text)
{
    // For "12,5" the separator is at 2 and the size is 4, so 4 - 2 - 1 = 1 decimal; a text without
    // a separator has none.
    const qsizetype p = text.indexOf(NumEditCore::decimalSeparator());
    return p < 0 ? 0 : int(text.size() - p - 1);
}

// Long random sessions on the keystroke logic: caret moves and selections, every kind of key,
// clipboard use, Decimals changes and focus visits (which rewrite the text from the value).
class Session
{
public:
    Session(unsigned seed, bool withPaste) : m_random(seed), m_withPaste(withPaste) {}

    void run(int steps)
    {
        // A failed ASSERT returns only from the helper it stands in, so the loop itself has to
        // look for a fatal failure and stop at the first broken step.
        for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i)
            step(i);
    }

private:
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(m_random); }

    QString junk()
    {
        static const QString alphabet = QStringLiteral("0123456789,,..--  abcXYZ\t\né€");
        QString text;
        for (int n = pick(0, 12); n > 0; --n)
            text += alphabet.at(pick(0, int(alphabet.size()) - 1));
        // One draw in 21 appends the nines. A double ends near 1.8e308, so 309 nines already
        // overflow, while step() still demands a finite value from such text.
        if (pick(0, 20) == 0)
            text += QString(pick(300, 400), u'9'); // beyond double range
        return text;
    }

    void moveCaret()
    {
        const int n = int(m_state.text.size());
        // The length is drawn from what remains after the start, so the selection cannot pass the
        // end: with 5 characters and start 3 it is at most 2. Three draws in four leave a plain
        // caret.
        m_state.selStart = pick(0, n);
        m_state.selLength = pick(0, 3) == 0 ? pick(0, n - m_state.selStart) : 0;
    }

    QChar randomKey()
    {
        // Backspace stands here twice to be drawn twice as often. CtrlV must stay out of this
        // table, because typing-only sessions rely on never pasting; pastes come from step()
        // alone.
        static const char16_t keys[] = {u'0',
                                        u'1',
                                        u'2',
                                        u'3',
                                        u'4',
                                        u'5',
                                        u'6',
                                        u'7',
                                        u'8',
                                        u'9',
                                        u',',
                                        u'.',
                                        u'-',
                                        u'a',
                                        u' ',
                                        u'+',
                                        u'e',
                                        numkey::Backspace,
                                        numkey::Backspace,
                                        numkey::CtrlC,
                                        numkey::CtrlX,
                                        numkey::Enter,
                                        0x01,
                                        0x1a};
        return QChar(keys[pick(0, int(std::size(keys)) - 1)]);
    }

    void rewriteFromValue()
    {
        // A focus visit turns the text into a value and back. Doing it twice must give the same
        // text, or a field would change merely by being entered again.
        const QString once = m_core.valueToText(NumEditCore::textToValue(m_state.text));
        const QString twice = m_core.valueToText(NumEditCore::textToValue(once));
        ASSERT_EQ(once, twice) << "rewriting must be stable";
        // The rewritten text is left fully selected, so the next typed key meets a selection that
        // covers everything.
        m_state = {once, 0, int(once.size())};
        // Whatever was pasted is gone once the text comes from the value, so the strict limits
        // apply again.
        m_pasted = false;
    }

    void step(int index)
    {
        const int action = pick(0, 99);
        // Out of 100 draws, 20 move the caret, 2 change the decimals, 3 revisit the field, 5 paste
        // and 70 type. Without pasting, those 5 fall through to typing.
        if (action < 20) {
            moveCaret();
        } else if (action < 22) {
            m_core.setDecimals(pick(0, 4));
            // The rewrite has to follow at once: a text with 4 decimals would break the limit in
            // type() after a change to 0.
            rewriteFromValue();
        } else if (action < 25) {
            rewriteFromValue();
        } else if (action < 30 && m_withPaste) {
            m_clipboard = junk();
            type(numkey::CtrlV, index);
        } else {
            type(randomKey(), index);
        }
        ASSERT_GE(m_state.selStart, 0);
        ASSERT_GE(m_state.selLength, 0);
        ASSERT_LE(m_state.selStart + m_state.selLength, m_state.text.size());
        // This also covers half-typed states such as an empty text or a lone "-", which must
        // convert to a finite number too.
        const double value = NumEditCore::textToValue(m_state.text);
        ASSERT_TRUE(std::isfinite(value)) << m_state.text.toStdString();
        ASSERT_FALSE(m_core.displayText(m_state.text, true).isEmpty());
    }

    void type(QChar typed, int index)
    {
        // Copied before the filter runs, so that the trace and the comparisons below span both the
        // filter and the typing.
        const EditState before = m_state;
        bool beep = false;
        const QChar key = m_core.filterKeystroke(m_state, typed, beep);
        if (!key.isNull())
            NumEditCore::typeKey(m_state, key, m_clipboard, 32767);
        // Judged by the key the filter let through, not by the one typed, so a refused paste does
        // not loosen the limits.
        const bool paste = key == numkey::CtrlV;
        m_pasted = m_pasted || paste;

        const std::string trace =
            "step " + std::to_string(index) + ": " + notation(before).toStdString() + " + U+" +
            std::to_string(typed.unicode()) + " -> " + notation(m_state).toStdString() +
            " decimals " + std::to_string(m_core.decimals());
        if (!m_pasted) {
            ASSERT_LE(separatorCount(m_state.text), 1) << trace;
            ASSERT_LE(decimalLength(m_state.text), m_core.decimals()) << trace;
        } else if (!paste) {
            // After a paste the text may hold anything, but typing never makes it worse.
            ASSERT_LE(separatorCount(m_state.text), std::max(1, separatorCount(before.text)))
                << trace;
            // With 2 decimals allowed and 5 already pasted, a key may leave 5 or fewer but not
            // make 6. A text within the limit is still held to 2.
            ASSERT_LE(decimalLength(m_state.text),
                      std::max(m_core.decimals(), decimalLength(before.text)))
                << trace;
        }
    }

    std::mt19937 m_random;
    bool m_withPaste;
    NumEditCore m_core;
    EditState m_state;
    QString m_clipboard;
    bool m_pasted = false;
};

class NumEditFuzz : public ::testing::TestWithParam<bool>
{
protected:
    // The separator is a program-wide setting read through static functions, so it is set before
    // each test.
    void SetUp() override { base::useLocaleSeparators(QStringLiteral("pt_BR")); }
};

TEST_P(NumEditFuzz, RandomSessionsKeepTheTextANumber)
{
    const unsigned base = std::random_device{}();
    for (unsigned session = 0; session < 20; ++session) {
        // The base differs on each run, so new sessions are explored every time. To replay a
        // failure, construct a Session with the reported seed and the same paste flag.
        const unsigned seed = base + session;
        SCOPED_TRACE("seed " + std::to_string(seed));
        Session(seed, GetParam()).run(5000);
        // Leaving here keeps later sessions from adding their own failures to the first one.
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(NumEditCore, NumEditFuzz, ::testing::Values(false, true),
                         [](const auto &info) {
                             return std::string(info.param ? "with_paste" : "typing_only");
                         });

} // namespace
