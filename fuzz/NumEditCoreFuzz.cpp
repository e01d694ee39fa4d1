// The numeric edit's keystroke logic driven by the fuzzer: caret moves, selections, keys of every
// kind, pastes, Decimals changes and focus visits. The text stays a number with at most one
// separator and no more decimals than allowed (until a paste brings anything in), the caret stays
// inside it, and a value written with fixedText reads back as itself rounded to the decimals.
#include "FuzzSupport.h"
#include "base/FormatSettings.h"
#include "forms/controls/NumEditCore.h"

#include <cmath>
#include <limits>

using forms::EditState;
using forms::NumEditCore;
namespace numkey = forms::numkey;

namespace {

const char16_t kKeys[] = {u'0',          u'1',          u'5',          u'9',
                          u',',          u'.',          u'-',          u'a',
                          u' ',          u'+',          u'e',          numkey::Backspace,
                          numkey::CtrlC, numkey::CtrlX, numkey::CtrlV, numkey::Enter,
                          0x01,          0x1a,          u'\u00e9'};

QString describe(const EditState &s)
{
    return fuzzsupport::shown(s.text) +
           QStringLiteral(" sel %1+%2").arg(s.selStart).arg(s.selLength);
}

// fixedText, then textToValue: the value rounded to the decimals (on its first fifteen
// significant digits), and written again the same.
void roundTrip(FuzzedDataProvider &input, QChar point)
{
    const double value = input.ConsumeFloatingPoint<double>();
    const int decimals = input.ConsumeIntegralInRange(0, 20);
    const QChar group = input.ConsumeBool() ? QChar() : QChar(point == u',' ? u'.' : u',');
    const QString text = forms::fixedText(value, decimals, point, group);
    const double back = NumEditCore::textToValue(text);
    const QString detail =
        QStringLiteral("%1 with %2 decimals -> ").arg(value, 0, 'g', 17).arg(decimals) + text;
    FUZZ_CHECK(std::isfinite(back), detail);
    FUZZ_CHECK(forms::fixedText(back, decimals, point, group) == text, detail);
    FUZZ_CHECK(!text.startsWith(u'-') || back != 0, detail); // never "-0"
    if (!std::isfinite(value))
        return;
    const double magnitude = std::fabs(value);
    const double fifteenDigits =
        magnitude == 0 ? 0 : std::pow(10.0, std::floor(std::log10(magnitude)) - 14) / 2;
    const double tolerance = std::pow(10.0, -decimals) / 2 + fifteenDigits + magnitude * 1e-15;
    FUZZ_CHECK(std::fabs(back - value) <= tolerance, detail);
}

class Session
{
public:
    Session(FuzzedDataProvider &input) : m_input(input) {}

    void run()
    {
        m_core.setDecimals(m_input.ConsumeIntegralInRange(0, 6));
        // Long enough for any state the keys can reach, short enough to try many sessions.
        for (int step = 0; step < 300 && m_input.remaining_bytes() > 0; ++step) {
            switch (m_input.ConsumeIntegralInRange(0, 9)) {
            case 0:
                moveCaret();
                break;
            case 1:
                m_core.setDecimals(m_input.ConsumeIntegralInRange(0, 6));
                rewriteFromValue();
                break;
            case 2:
                rewriteFromValue();
                break;
            case 3:
                m_clipboard = fuzzsupport::text(m_input, 24);
                type(numkey::CtrlV);
                break;
            case 4:
                type(QChar(m_input.ConsumeIntegral<char16_t>()));
                break;
            default:
                type(QChar(m_input.PickValueInArray(kKeys)));
                break;
            }
            const QString detail = describe(m_state);
            FUZZ_CHECK(m_state.selStart >= 0 && m_state.selLength >= 0, detail);
            FUZZ_CHECK(m_state.selStart + m_state.selLength <= m_state.text.size(), detail);
            FUZZ_CHECK(std::isfinite(NumEditCore::textToValue(m_state.text)), detail);
            FUZZ_CHECK(!m_core.displayText(m_state.text, true).isEmpty(), detail);
        }
    }

private:
    static int separators(const QString &text)
    {
        return int(text.count(NumEditCore::decimalSeparator()));
    }
    static int decimalLength(const QString &text)
    {
        const qsizetype p = text.indexOf(NumEditCore::decimalSeparator());
        return p < 0 ? 0 : int(text.size() - p - 1);
    }

    void moveCaret()
    {
        const int n = int(m_state.text.size());
        m_state.selStart = m_input.ConsumeIntegralInRange(0, n);
        m_state.selLength = m_input.ConsumeIntegralInRange(0, n - m_state.selStart);
    }

    // A focus visit: the text written again from its value, which must then stay as it is.
    void rewriteFromValue()
    {
        const QString once = m_core.valueToText(NumEditCore::textToValue(m_state.text));
        const QString twice = m_core.valueToText(NumEditCore::textToValue(once));
        FUZZ_CHECK(once == twice, once + QStringLiteral(" then ") + twice);
        m_state = {once, 0, int(once.size())};
        m_pasted = false;
    }

    void type(QChar typed)
    {
        const EditState before = m_state;
        bool beep = false;
        const QChar key = m_core.filterKeystroke(m_state, typed, beep);
        if (!key.isNull())
            NumEditCore::typeKey(m_state, key, m_clipboard, 32767);
        const bool paste = key == numkey::CtrlV;
        m_pasted = m_pasted || paste;
        const QString detail =
            describe(before) +
            QStringLiteral(" + U+%1 -> ").arg(typed.unicode(), 4, 16, QLatin1Char('0')) +
            describe(m_state) + QStringLiteral(" decimals %1").arg(m_core.decimals());
        if (!m_pasted) {
            FUZZ_CHECK(separators(m_state.text) <= 1, detail);
            FUZZ_CHECK(decimalLength(m_state.text) <= m_core.decimals(), detail);
        } else if (!paste) {
            // After a paste the text may hold anything, but typing never makes it worse.
            FUZZ_CHECK(separators(m_state.text) <= std::max(1, separators(before.text)), detail);
            FUZZ_CHECK(decimalLength(m_state.text) <=
                           std::max(m_core.decimals(), decimalLength(before.text)),
                       detail);
        }
    }

    FuzzedDataProvider &m_input;
    NumEditCore m_core;
    EditState m_state;
    QString m_clipboard;
    bool m_pasted = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    base::FormatSettings settings;
    settings.decimalSeparator = input.ConsumeBool() ? QChar(u',') : QChar(u'.');
    settings.thousandSeparator = settings.decimalSeparator == u',' ? QChar(u'.') : QChar(u',');
    base::useFormatSettings(&settings);
    roundTrip(input, settings.decimalSeparator);
    Session(input).run();
    base::useFormatSettings(nullptr);
    return 0;
}
