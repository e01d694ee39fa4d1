/*
 * Reads numeric edit text as a double, writes doubles as fixed-point text, and decides what each
 * typed character does to the text and caret. filterKeystroke sends a key through four steps over
 * one shared EditState; a step that consumes or refuses the key returns a null QChar, which the
 * later steps hand on untouched. The key that comes out is meant for typeKey, which edits the
 * text. Reading and writing take the decimal separator from the same settings, so text written by
 * valueToText can be read back by textToValue.
 */
#include "NumEditCore.h"

#include "base/FormatSettings.h"

#include <QtGlobal>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace forms {

namespace {

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// 1-based position of the first decimal separator, 0 when there is none.
int separatorPosition(const QString &text, QChar separator)
{
    return int(text.indexOf(separator)) + 1;
}

QChar refuse(bool &beep)
{
    beep = true;
    return QChar();
}

} // namespace

// Rounds on decimal digits, not on the binary value: digits holds the number without its point,
// and point says how many of them are integer digits. For 2.675 and two decimals digits is
// 267500000000000 and point is 1; the first three are kept, the fourth is a 5, and 267 becomes
// 268, written as 2.68.
QString fixedText(double value, int decimals, QChar decimalSeparator, QChar groupSeparator)
{
    decimals = qBound(0, decimals, 255);
    constexpr double largest = std::numeric_limits<double>::max();
    // NaN and infinity have no digits or exponent to take apart below, so NaN becomes 0 and an
    // infinity the largest finite number. NaN goes first because clamp cannot order it.
    if (std::isnan(value))
        value = 0;
    value = std::clamp(value, -largest, largest);
    const bool negative = value < 0;

    // Fifteen significant digits never show the binary noise that seventeen would (2.675 is
    // stored as 2.67499999999999982), so the rounding below sees the number the user typed.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::scientific, 14);
    const std::string scientific(buffer, written.ptr);
    const std::size_t e = scientific.find('e');
    std::string digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);
    int point = std::stoi(scientific.substr(e + 1)) + 1; // digits before the decimal point

    // 0.05 has exponent -2 and so point -1: two zeros go in front, giving 005..., and point
    // becomes 1, which leaves an integer digit to print.
    if (point < 1) {
        digits.insert(0, std::size_t(1 - point), '0');
        point = 1;
    }
    const std::size_t keep = std::size_t(point + decimals);
    if (digits.size() > keep) {
        const bool roundUp = digits[keep] >= '5';
        digits.resize(keep);
        if (roundUp) {
            // Carries through trailing nines. 9.999 with two decimals keeps 999, which turns into
            // 000; the inserted 1 gives 1000 and point moves to 2, so the text is 10.00.
            std::size_t i = keep;
            while (i > 0 && digits[i - 1] == '9')
                digits[--i] = '0';
            if (i == 0) {
                digits.insert(0, 1, '1');
                ++point;
            } else {
                ++digits[i - 1];
            }
        }
    } else {
        digits.resize(keep, '0');
    }

    std::string integer = digits.substr(0, std::size_t(point));
    // For an integer part of zeros find_first_not_of returns npos, and the min leaves one zero
    // standing.
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
    const bool zero = digits.find_first_not_of('0') == std::string::npos;

    QString text = QString::fromLatin1(integer.data(), qsizetype(integer.size()));
    if (!groupSeparator.isNull()) {
        for (qsizetype at = text.size() - 3; at > 0; at -= 3)
            text.insert(at, groupSeparator);
    }
    if (negative && !zero)
        text.prepend(u'-');
    if (decimals > 0) {
        text += decimalSeparator;
        text += QString::fromLatin1(digits.data() + point, decimals);
    }
    return text;
}

void NumEditCore::setDecimals(int decimals)
{
    m_decimals = qBound(0, decimals, 255);
}

QChar NumEditCore::decimalSeparator()
{
    return base::formatSettings().decimalSeparator;
}

double NumEditCore::textToValue(const QString &text)
{
    const QChar separator = decimalSeparator();
    // The leading 0 lets an empty text, or one that starts with the separator, parse: ",5" is read
    // as 0.5. from_chars expects a point whatever the locale, hence the '.' below.
    std::string digits = "0";
    std::size_t point = std::string::npos;
    for (const QChar c : text) {
        if (isDigit(c)) {
            digits += char(c.unicode());
        } else if (c == separator && point == std::string::npos) {
            point = digits.size();
            digits += '.';
        }
    }

    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    Q_UNUSED(end);
    if (error == std::errc::result_out_of_range) {
        // Only a pasted text gets this long; an integer part beyond range reads as the largest
        // number, a fraction too small to hold reads as zero.
        const std::size_t firstNonZero = digits.find_first_not_of('0');
        const bool hugeInteger = firstNonZero < std::min(point, digits.size());
        value = hugeInteger ? std::numeric_limits<double>::max() : 0.0;
    }
    if (value != 0 && text.startsWith(u'-'))
        value = -value;
    return value;
}

QString NumEditCore::valueToText(double value) const
{
    return fixedText(value, m_decimals, decimalSeparator());
}

QString NumEditCore::displayText(const QString &text, bool withThousands) const
{
    const QChar group = withThousands ? base::formatSettings().thousandSeparator : QChar();
    return fixedText(textToValue(text), m_decimals, decimalSeparator(), group);
}

bool NumEditCore::inRange(double value) const
{
    if (m_minValue == 0 && m_maxValue == 0)
        return true;
    // Both bounds belong to the range. Once one is nonzero the other counts even at zero: 0 to 100
    // refuses -1.
    return m_minValue <= value && value <= m_maxValue;
}

// The order matters: filterKey first turns a comma or point into the current separator, the one
// character the later steps look for, and handleDecimalSeparator consumes a second separator
// before limitDecimals could refuse it with a beep.
QChar NumEditCore::filterKeystroke(EditState &state, QChar key, bool &beep) const
{
    beep = false;
    key = filterKey(state, key, beep);
    key = toggleSign(state, key);
    key = handleDecimalSeparator(state, key);
    return limitDecimals(state, key, beep);
}

QChar NumEditCore::filterKey(const EditState &state, QChar key, bool &beep) const
{
    if (key.isNull())
        return key;
    const QChar separator = decimalSeparator();
    if (key == u',' || key == u'.')
        key = separator;

    const char16_t k = key.unicode();
    const bool allowed = k == numkey::CtrlC || k == numkey::Backspace || k == numkey::CtrlV ||
                         k == numkey::CtrlX || k == u'-' || key == separator || isDigit(key);
    if (!allowed)
        return refuse(beep);
    // Nothing goes in front of the minus sign.
    if (k != u'-' && state.selStart == 0 && state.selLength == 0 && textToValue(state.text) < 0)
        return refuse(beep);
    if (key == separator && m_decimals == 0)
        return refuse(beep);
    return key;
}

// With everything selected, or an empty text, the minus is passed on to be typed. Otherwise it
// flips the sign wherever the caret stands and is consumed; at a value of zero it is swallowed
// without a beep.
QChar NumEditCore::toggleSign(EditState &state, QChar key) const
{
    if (key != u'-' || state.allSelected())
        return key;
    const double value = textToValue(state.text);
    if (value == 0)
        return QChar();
    const qsizetype before = state.text.size();
    if (value > 0)
        state.text.prepend(u'-');
    else
        state.text.remove(0, 1);
    // The caret stays with the digits it stood between.
    state.selStart =
        qBound(0, int(state.selStart + state.text.size() - before), int(state.text.size()));
    state.selLength = 0;
    return QChar();
}

QChar NumEditCore::handleDecimalSeparator(EditState &state, QChar key) const
{
    if (key != decimalSeparator())
        return key;
    if (state.allSelected())
        return key;
    const int p = separatorPosition(state.text, key);
    if (p > 0) {
        state.selStart = p;
        state.selLength = 0;
        return QChar();
    }
    // A separator typed inside the digits keeps only as many digits after it as fit.
    if (state.selStart + m_decimals < state.text.size()) {
        // With two decimals and the caret after the 1 of 12345, the text is cut to 123, and the
        // separator then makes it 1,23.
        state.text.truncate(state.selStart + m_decimals);
        state.selLength = 0;
    }
    return key;
}

QChar NumEditCore::limitDecimals(EditState &state, QChar key, bool &beep) const
{
    if (key.isNull())
        return key;
    const int p = separatorPosition(state.text, decimalSeparator());
    const int n = int(state.text.size());
    if (p == 0 || state.selStart < p || n - p < m_decimals || state.selLength != 0)
        return key;
    // In 1,23 with two decimals and the caret before the 3, typing 9 chops the 3 and gives 1,29.
    // The caret still lies within the shortened text.
    if (state.selStart < n) {
        // A digit typed into a full decimal part pushes the last digit out. Backspace and the
        // clipboard keys act as usual: dropping a digit before them would lose it for nothing.
        if (isDigit(key))
            state.text.chop(1);
        return key;
    }
    return key == numkey::Backspace ? key : refuse(beep);
}

// Expects a key that filterKeystroke let through and a selection within the text. A null key must
// not come here: the default branch would insert it as a character.
void NumEditCore::typeKey(EditState &state, QChar key, QString &clipboard, int maxLength)
{
    const auto removeSelection = [&state] {
        state.text.remove(state.selStart, state.selLength);
        state.selLength = 0;
    };
    const auto insert = [&](QString typed) {
        // The selection goes first so that its length counts as free room under maxLength.
        removeSelection();
        typed.truncate(std::max(qsizetype(0), qsizetype(maxLength) - state.text.size()));
        state.text.insert(state.selStart, typed);
        state.selStart += int(typed.size());
    };

    switch (key.unicode()) {
    case numkey::CtrlC:
        if (state.selLength > 0)
            clipboard = state.text.mid(state.selStart, state.selLength);
        break;
    case numkey::CtrlX:
        if (state.selLength > 0) {
            clipboard = state.text.mid(state.selStart, state.selLength);
            removeSelection();
        }
        break;
    case numkey::CtrlV: {
        // A single-line edit takes the first line of the clipboard.
        qsizetype lineEnd = 0;
        while (lineEnd < clipboard.size() && clipboard[lineEnd] != u'\r' &&
               clipboard[lineEnd] != u'\n')
            ++lineEnd;
        if (lineEnd > 0)
            insert(clipboard.left(lineEnd));
        break;
    }
    case numkey::Backspace:
        if (state.selLength > 0)
            removeSelection();
        else if (state.selStart > 0)
            state.text.remove(--state.selStart, 1);
        break;
    default:
        insert(QString(key));
        break;
    }
}

} // namespace forms
