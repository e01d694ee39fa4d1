#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

namespace report {

// A display format in the host platform's float and date-time format language, parsed once.
//
// Numbers: up to three sections "positive;negative;zero". In a section '0' is a digit that
// always prints, '#' a digit that prints when significant, the first '.' places the decimal
// separator, a ',' anywhere turns on thousands separators, and everything else (quoted with
// '...' or "..." or not) is literal text: "Total:,0" prints 1234 as "Total:1.234". A negative
// value takes the negative section without adding a minus; with no negative section it takes
// the first one with a leading minus. Values round half away from zero at the last decimal of
// the section, taken from the shortest text that reads back as the same double.
//
// Dates: d dd m mm yy yyyy h hh n nn s ss zzz; m or mm right after an hour means minutes.
//
// Separators come from formatSettings(). An empty value (null or empty text) prints nothing.
class DisplayFormat
{
public:
    DisplayFormat() = default;
    explicit DisplayFormat(const QString &pattern);

    const QString &pattern() const { return m_pattern; }
    bool isEmpty() const { return m_pattern.isEmpty(); }

    // Numbers and dates by the pattern (or a plain default without one), text as it is.
    QString format(const QVariant &value) const;
    QString formatNumber(double value) const;
    QString formatDateTime(const QDateTime &value) const;
    // The same, appended to `out` (saves a string per value in long reports).
    void appendTo(QString &out, const QVariant &value) const;
    void appendNumber(QString &out, double value) const;
    void appendDateTime(QString &out, const QDateTime &value) const;

private:
    struct NumberToken
    {
        enum Kind { Literal, IntegerDigit, FractionDigit, DecimalPoint } kind;
        QString text;      // Literal
        bool zero = false; // digit placeholder '0' (always prints)
    };
    struct NumberSection
    {
        std::vector<NumberToken> tokens;
        int integerDigits = 0;  // placeholders before the decimal point
        int integerMinimum = 0; // of those, the ones from the first '0' on
        int fractionDigits = 0;
        int fractionMinimum = 0; // fraction digits up to the last '0'
        bool thousands = false;
        bool hasDigits() const { return integerDigits + fractionDigits > 0; }
    };
    struct DateToken
    {
        enum Kind { Literal, Day, Month, Year, Hour, Minute, Second, Millisecond } kind;
        int width = 1; // digits (year: 2 or 4)
        QString text;  // Literal
    };

    void parseNumber();
    void parseDate();

    QString m_pattern;
    std::vector<NumberSection> m_sections; // empty sections kept, so indexes match the pattern
    std::vector<DateToken> m_dateTokens;
};

// Without a pattern: whole numbers as they are, others with up to 15 significant digits and the
// decimal separator of formatSettings().
QString defaultNumberText(double value);

} // namespace report
