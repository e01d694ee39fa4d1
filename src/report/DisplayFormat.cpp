/*
 * Turns numbers, dates and variants into text by a pattern. The constructor parses the pattern
 * twice, into number sections and into date tokens, and the type of the value decides which of the
 * two is read. Formatting then walks the tokens and appends to the caller's string; without a
 * pattern both lists stay empty, and that selects the default texts. Decimal rounds before any
 * digit is printed, and Writer collects the characters. Separators and the short date format are
 * read from base::formatSettings() while formatting, so a parsed format does not hold them.
 */
#include "DisplayFormat.h"

#include "base/FormatSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

namespace report {

namespace {

// The decimal digits of |value| rounded half away from zero to `decimals` places. Starts from
// the shortest text that reads back as the same double, so 0.125 rounds up and 2.675 prints
// as it reads. The integer part comes without leading zeros (empty for zero).
class Decimal
{
public:
    // The value must be finite, which appendNumber checks. Rounding works on the text: for 9.96
    // and one decimal the digits start as 0 9 9, the dropped 6 rounds up, and the carry leaves 1 0
    // 0, read as 10.0.
    Decimal(double value, int decimals)
    {
        // digits: '0' (room for a carry), the integer digits, the kept fraction digits
        char text[400];
        // Fixed notation takes 309 digits for the largest double and under 350 characters for the
        // smallest ones, so 400 is enough for both arrays.
        const auto result =
            std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed);
        const char *end = result.ptr;
        const char *point = std::find(static_cast<const char *>(text), end, '.');
        int n = 0;
        m_digits[n++] = '0';
        for (const char *p = text; p < point; ++p)
            m_digits[n++] = *p;
        m_integerEnd = n;
        bool up = false;
        if (point != end) {
            const char *fraction = point + 1;
            const int available = int(end - fraction);
            m_fractionLength = std::min(available, decimals);
            std::memcpy(m_digits + n, fraction, m_fractionLength);
            up = available > decimals && fraction[decimals] >= '5';
        }
        if (up) {
            int i = n + m_fractionLength - 1;
            // The zero stored in front ends this loop at the latest. With no decimals kept it
            // starts at the last integer digit, so 2.5 becomes 3.
            for (; m_digits[i] == '9'; --i)
                m_digits[i] = '0';
            ++m_digits[i];
        }
        // Skips the unused carry digit and the zero of values below 1, so 0.5 has no integer
        // digits and the pattern decides whether a 0 prints.
        while (m_start < m_integerEnd && m_digits[m_start] == '0')
            ++m_start;
    }

    int integerLength() const { return m_integerEnd - m_start; }
    char integerDigit(int index) const { return m_digits[m_start + index]; }
    char fractionDigit(int index) const
    {
        return index < m_fractionLength ? m_digits[m_integerEnd + index] : '0';
    }
    // Digits that print: at least `minimum`, more while they are not trailing zeros.
    int significantFraction(int minimum) const
    {
        int last = m_fractionLength;
        while (last > 0 && m_digits[m_integerEnd + last - 1] == '0')
            --last;
        return std::max(minimum, last);
    }
    // Judges the rounded digits, not the value: 0.004 at two decimals is zero.
    bool isZero() const { return integerLength() == 0 && significantFraction(0) == 0; }

private:
    char m_digits[400];
    int m_start = 0;
    int m_integerEnd = 0;
    int m_fractionLength = 0;
};

// Characters gathered on the stack and appended to the string in one go.
class Writer
{
public:
    explicit Writer(QString &out) : m_out(out) {}
    // Writes out the tail, so an early return in appendNumber loses nothing.
    ~Writer() { flush(); }
    void put(char16_t c)
    {
        if (m_length == int(std::size(m_buffer)))
            flush();
        m_buffer[m_length++] = c;
    }
    void put(QChar c) { put(c.unicode()); }
    void put(const QString &text)
    {
        // Buffered characters go first, or the text would land ahead of them.
        flush();
        m_out += text;
    }
    void flush()
    {
        m_out.append(QStringView(m_buffer, m_length));
        m_length = 0;
    }

private:
    QString &m_out;
    char16_t m_buffer[64];
    int m_length = 0;
};

// The width counts digits without the sign: -5 at width 2 gives -05. Digits are made from the
// lowest up and reversed at the end.
void appendInteger(QString &out, qint64 value, int width = 1)
{
    char16_t digits[24];
    int n = 0;
    const bool negative = value < 0;
    // Negated as unsigned, since the lowest qint64 has no positive counterpart.
    quint64 magnitude = negative ? 0 - quint64(value) : quint64(value);
    do {
        digits[n++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0 || n < width);
    if (negative)
        digits[n++] = u'-';
    std::reverse(digits, digits + n);
    out.append(QStringView(digits, n));
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Reads a quoted literal starting at `i` (on the quote); leaves `i` after the closing quote.
QString readQuoted(const QString &pattern, qsizetype &i)
{
    const QChar quote = pattern.at(i++);
    const qsizetype end = pattern.indexOf(quote, i);
    // Without a closing quote the literal runs to the end of the pattern.
    const qsizetype stop = end < 0 ? pattern.size() : end;
    const QString text = pattern.mid(i, stop - i);
    i = end < 0 ? stop : stop + 1;
    return text;
}

} // namespace

DisplayFormat::DisplayFormat(const QString &pattern) : m_pattern(pattern)
{
    if (!m_pattern.isEmpty()) {
        parseNumber();
        parseDate();
    }
}

void DisplayFormat::parseNumber()
{
    // A first section is made even for a date pattern, so m_sections is empty just when the
    // pattern is.
    m_sections.emplace_back();
    bool afterPoint = false;
    // Index of the section's first 0 among its integer placeholders; the places from there on must
    // print. In #,##0 it is 3 of 4, so integerMinimum is 1; in 0## it is 0, so the minimum is 3.
    int firstZero = -1;
    // Neighbouring literals share one token. A quoted empty text alone still makes a token, so its
    // section counts as filled when appendNumber chooses one.
    auto addLiteral = [this](const QString &text) {
        auto &tokens = m_sections.back().tokens;
        if (!tokens.empty() && tokens.back().kind == NumberToken::Literal)
            tokens.back().text += text;
        else
            tokens.push_back({NumberToken::Literal, text});
    };
    auto closeSection = [&] {
        NumberSection &s = m_sections.back();
        s.integerMinimum = firstZero < 0 ? 0 : s.integerDigits - firstZero;
    };
    for (qsizetype i = 0; i < m_pattern.size();) {
        const QChar c = m_pattern.at(i);
        NumberSection &section = m_sections.back();
        if (isQuote(c)) {
            addLiteral(readQuoted(m_pattern, i));
            continue;
        }
        ++i;
        if (c == QLatin1Char(';')) {
            closeSection();
            m_sections.emplace_back();
            afterPoint = false;
            firstZero = -1;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            const bool zero = c == QLatin1Char('0');
            if (afterPoint) {
                ++section.fractionDigits;
                // Ends up as the place of the last 0: 0.0# asks for at least one decimal, 0.#0 for
                // two.
                if (zero)
                    section.fractionMinimum = section.fractionDigits;
                section.tokens.push_back({NumberToken::FractionDigit, {}, zero});
            } else {
                if (zero && firstZero < 0)
                    firstZero = section.integerDigits;
                ++section.integerDigits;
                section.tokens.push_back({NumberToken::IntegerDigit, {}, zero});
            }
        } else if (c == QLatin1Char('.')) {
            // A second point is dropped, and the digits after it still count as decimals.
            if (!afterPoint)
                section.tokens.push_back({NumberToken::DecimalPoint, {}});
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            // Leaves no token: wherever the comma stands in the section, it only turns grouping
            // on.
            section.thousands = true;
        } else {
            addLiteral(QString(c));
        }
    }
    closeSection();
}

void DisplayFormat::parseDate()
{
    // Tells the two meanings of m apart. Literals leave it alone and each field sets it anew, so
    // in dd/mm hh:mm the first mm is the month and the second the minutes.
    bool afterHour = false;
    for (qsizetype i = 0; i < m_pattern.size();) {
        const QChar c = m_pattern.at(i);
        if (isQuote(c)) {
            m_dateTokens.push_back({DateToken::Literal, 0, readQuoted(m_pattern, i)});
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < m_pattern.size() && m_pattern.at(i + run).toLower() == lower)
            ++run;
        // Widths are capped here, so ddd prints as dd does.
        DateToken token{DateToken::Literal, run >= 2 ? 2 : 1, {}};
        switch (lower.unicode()) {
        case 'd':
            token.kind = DateToken::Day;
            break;
        case 'm':
            token.kind = afterHour ? DateToken::Minute : DateToken::Month;
            break;
        case 'y':
            token.kind = DateToken::Year;
            token.width = run <= 2 ? 2 : 4;
            break;
        case 'h':
            token.kind = DateToken::Hour;
            break;
        case 'n':
            token.kind = DateToken::Minute;
            break;
        case 's':
            token.kind = DateToken::Second;
            break;
        case 'z':
            token.kind = DateToken::Millisecond;
            token.width = run >= 3 ? 3 : 1;
            break;
        default:
            token.text = m_pattern.mid(i, run);
            break;
        }
        if (token.kind != DateToken::Literal)
            afterHour = token.kind == DateToken::Hour;
        m_dateTokens.push_back(token);
        i += run;
    }
}

QString DisplayFormat::format(const QVariant &value) const
{
    QString out;
    appendTo(out, value);
    return out;
}

QString DisplayFormat::formatNumber(double value) const
{
    QString out;
    appendNumber(out, value);
    return out;
}

QString DisplayFormat::formatDateTime(const QDateTime &value) const
{
    QString out;
    appendDateTime(out, value);
    return out;
}

void DisplayFormat::appendTo(QString &out, const QVariant &value) const
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        break;
    case QMetaType::Double:
        appendNumber(out, *static_cast<const double *>(value.constData()));
        break;
    // Without a pattern the integer prints digit for digit; with one it passes through double,
    // which holds whole numbers exactly up to 2^53.
    case QMetaType::LongLong:
        if (m_sections.empty())
            appendInteger(out, *static_cast<const qlonglong *>(value.constData()));
        else
            appendNumber(out, double(*static_cast<const qlonglong *>(value.constData())));
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (m_sections.empty())
            out += value.toString();
        else
            appendNumber(out, value.toDouble());
        break;
    case QMetaType::Float:
        appendNumber(out, value.toDouble());
        break;
    case QMetaType::QString:
        out += *static_cast<const QString *>(value.constData());
        break;
    case QMetaType::QDateTime:
        appendDateTime(out, value.toDateTime());
        break;
    case QMetaType::QDate:
        // Midnight also makes the default format leave out the time.
        appendDateTime(out,
                       QDateTime(value.toDate(), QTime(0, 0), Qt::UTC)); // no zone rule applies
        break;
    default:
        if (!value.isNull())
            out += value.toString();
        break;
    }
}

void DisplayFormat::appendNumber(QString &out, double value) const
{
    if (m_sections.empty() || !std::isfinite(value)) {
        out += defaultNumberText(value);
        return;
    }

    const NumberSection *section = &m_sections.front();
    bool minus = false;
    // A filled second section brings its own sign, such as brackets. If it is absent or empty, as
    // in "0.00;", the first section serves with a minus.
    if (value < 0) {
        if (m_sections.size() > 1 && !m_sections[1].tokens.empty())
            section = &m_sections[1];
        else
            minus = true;
    }
    Decimal decimal(value, section->fractionDigits);
    // Under 0.00;(0.00), -0.001 rounds to zero and goes back to the first section. No second
    // rounding is needed, as zero has the same digits at any number of decimals.
    if (decimal.isZero()) {
        // A value that rounds to zero is zero: never "-0,00".
        minus = false;
        if (m_sections.size() > 2 && !m_sections[2].tokens.empty())
            section = &m_sections[2];
        else
            section = &m_sections.front();
    }
    const NumberSection &s = *section;
    Writer w(out);
    // The minus stands before the section's literals too: -5 under "R$ 0" gives -R$ 5.
    if (minus)
        w.put(u'-');
    if (!s.hasDigits()) {
        for (const NumberToken &t : s.tokens)
            w.put(t.text);
        return;
    }

    const base::FormatSettings &settings = base::formatSettings();
    // For 1234567.891 under #,##0.00 there are 7 digits and 4 placeholders, so excess is 3 and pad
    // 0. For 7 under 000 the length is 3 and pad 2, giving 007.
    const int digits = decimal.integerLength();
    const int length = std::max(digits, s.integerMinimum);
    const int pad = length - digits;             // leading zeros that '0' placeholders ask for
    const int excess = length - s.integerDigits; // digits without a placeholder of their own
    const int fraction = std::min(decimal.significantFraction(s.fractionMinimum), s.fractionDigits);
    const bool thousands = s.thousands && !settings.thousandSeparator.isNull();
    // The index runs from the left over padding and digits alike. A separator follows when a
    // multiple of three digits is still to come: in 1234567, after the 1 and after the 4.
    auto emitDigit = [&](int index) {
        w.put(char16_t(index < pad ? '0' : decimal.integerDigit(index - pad)));
        const int position = length - 1 - index;
        if (thousands && position > 0 && position % 3 == 0)
            w.put(settings.thousandSeparator);
    };
    auto emitExcess = [&] {
        for (int i = 0; i < excess; ++i)
            emitDigit(i);
    };

    int integerIndex = 0;
    int fractionIndex = 0;
    for (const NumberToken &t : s.tokens) {
        switch (t.kind) {
        case NumberToken::Literal:
            w.put(t.text);
            break;
        case NumberToken::IntegerDigit: {
            // Surplus digits go before the first placeholder, so literals inside the number keep
            // their distance from its right end: 12345 under 00-00 gives 123-45.
            if (integerIndex == 0)
                emitExcess();
            const int index = integerIndex++ + excess;
            // For a number shorter than the pattern excess is negative: with 5 under #,##0 it is
            // -3, and the first three placeholders print nothing.
            if (index >= 0 && index < length)
                emitDigit(index);
            break;
        }
        case NumberToken::DecimalPoint:
            // A pattern such as .00 has no integer placeholder, so the integer digits come out
            // here: 12.3 keeps its 12.
            if (s.integerDigits == 0)
                emitExcess();
            // The separator goes when no decimals follow: 3 under 0.## prints as 3.
            if (fraction > 0)
                w.put(settings.decimalSeparator);
            break;
        case NumberToken::FractionDigit:
            if (fractionIndex < fraction)
                w.put(char16_t(decimal.fractionDigit(fractionIndex)));
            ++fractionIndex;
            break;
        }
    }
}

void DisplayFormat::appendDateTime(QString &out, const QDateTime &value) const
{
    if (!value.isValid())
        return;
    // The default is the short date, with the time added unless it is midnight. It is parsed on
    // each call from the settings of that moment.
    if (m_dateTokens.empty()) {
        const bool midnight = value.time() == QTime(0, 0);
        const QString pattern = base::formatSettings().shortDateFormat +
                                (midnight ? QString() : QStringLiteral(" hh:nn:ss"));
        DisplayFormat(pattern).appendDateTime(out, value);
        return;
    }
    const QDate date = value.date();
    const QTime time = value.time();
    for (const DateToken &t : m_dateTokens) {
        switch (t.kind) {
        case DateToken::Literal:
            out += t.text;
            break;
        case DateToken::Day:
            appendInteger(out, date.day(), t.width);
            break;
        case DateToken::Month:
            appendInteger(out, date.month(), t.width);
            break;
        case DateToken::Year:
            appendInteger(out, t.width == 4 ? date.year() : date.year() % 100, t.width);
            break;
        case DateToken::Hour:
            appendInteger(out, time.hour(), t.width);
            break;
        case DateToken::Minute:
            appendInteger(out, time.minute(), t.width);
            break;
        case DateToken::Second:
            appendInteger(out, time.second(), t.width);
            break;
        case DateToken::Millisecond:
            appendInteger(out, time.msec(), t.width);
            break;
        }
    }
}

QString defaultNumberText(double value)
{
    // The bound keeps the cast in range, and the cast turns -0.0 into a plain 0.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 comes out as 0.3.
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), base::formatSettings().decimalSeparator);
    return text;
}

} // namespace report
