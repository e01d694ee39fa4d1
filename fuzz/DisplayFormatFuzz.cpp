// Display formats: any pattern with any number or date formats without a crash; and a number
// format built from placeholders and plain text prints a number that reads back as the value
// rounded to the format's decimals, with well-placed group separators, and prints the same again.
#include "FuzzSupport.h"
#include "base/FormatSettings.h"
#include "report/DisplayFormat.h"

#include <QDateTime>
#include <charconv>
#include <cmath>

namespace {

// Separator pairs in use around the world, the last without thousands.
const std::pair<char16_t, char16_t> kSeparators[] = {
    {u',', u'.'}, {u'.', u','}, {u',', u'\u00a0'}, {u'.', u'\''}, {u'.', 0}};

struct Layout
{
    QString prefix;
    QString suffix;
    bool thousands = false;
    int integerMinimum = 0; // '0' placeholders before the point
    int fractionMinimum = 0;
    int fractionDigits = 0;
};

// Plain text of letters and blanks: nothing a number could be read from.
QString plainText(FuzzedDataProvider &input)
{
    QString text;
    for (char c : input.ConsumeRandomLengthString(6))
        text += QLatin1Char('a' + (static_cast<unsigned char>(c) % 27 == 26
                                       ? ' ' - 'a'
                                       : static_cast<unsigned char>(c) % 26));
    return text;
}

QString pattern(const Layout &layout, FuzzedDataProvider &input)
{
    QString p = QLatin1Char('"') + layout.prefix + QLatin1Char('"');
    p += layout.thousands ? QStringLiteral("#,") : QString();
    // At least one placeholder: a section without any prints its text alone.
    const bool needsOne = layout.integerMinimum == 0 && layout.fractionDigits == 0;
    p += QString(input.ConsumeIntegralInRange(needsOne ? 1 : 0, 3), QLatin1Char('#'));
    p += QString(layout.integerMinimum, QLatin1Char('0'));
    if (layout.fractionDigits > 0) {
        p += QLatin1Char('.');
        p += QString(layout.fractionMinimum, QLatin1Char('0'));
        p += QString(layout.fractionDigits - layout.fractionMinimum, QLatin1Char('#'));
    }
    return p + QLatin1Char('\'') + layout.suffix + QLatin1Char('\'');
}

// The number in text printed by a layout, checked for its form on the way.
double readBack(const QString &text, const Layout &layout, QChar point, QChar group,
                const QString &detail)
{
    // A section of its own for negatives is not used here, so the minus leads.
    const bool negative = text.startsWith(u'-');
    const QString magnitude = negative ? text.mid(1) : text;
    FUZZ_CHECK(magnitude.startsWith(layout.prefix) && magnitude.endsWith(layout.suffix), detail);
    const QString body = magnitude.mid(
        layout.prefix.size(), magnitude.size() - layout.prefix.size() - layout.suffix.size());
    const qsizetype pointAt = body.indexOf(point);
    const QString integer = pointAt < 0 ? body : body.left(pointAt);
    const QString fraction = pointAt < 0 ? QString() : body.mid(pointAt + 1);
    FUZZ_CHECK(pointAt < 0 || !fraction.isEmpty(), detail);
    FUZZ_CHECK(fraction.size() >= layout.fractionMinimum &&
                   fraction.size() <= layout.fractionDigits,
               detail);
    FUZZ_CHECK(fraction.size() <= layout.fractionMinimum || !fraction.endsWith(u'0'), detail);
    std::string digits;
    const QStringList groups =
        layout.thousands && !group.isNull() ? integer.split(group) : QStringList{integer};
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const qsizetype n = groups[i].size();
        FUZZ_CHECK(i > 0 ? n == 3 : groups.size() == 1 || (n >= 1 && n <= 3), detail);
        for (const QChar c : groups[i]) {
            FUZZ_CHECK(c.isDigit() && c.unicode() < 128, detail);
            digits += char(c.unicode());
        }
    }
    FUZZ_CHECK(int(digits.size()) >= layout.integerMinimum, detail);
    FUZZ_CHECK(digits.size() <= 1 || digits.size() == size_t(layout.integerMinimum) ||
                   digits.front() != '0',
               detail);
    for (const QChar c : fraction) {
        FUZZ_CHECK(c.isDigit() && c.unicode() < 128, detail);
    }
    if (digits.empty() && fraction.isEmpty())
        digits = "0"; // "#" prints nothing for zero
    digits += '.' + fraction.toStdString();
    double value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    FUZZ_CHECK(result.ec == std::errc(), detail);
    FUZZ_CHECK(!negative || value != 0, detail); // never "-0"
    return negative ? -value : value;
}

void roundTrip(FuzzedDataProvider &input)
{
    const auto [point, group] = input.PickValueInArray(kSeparators);
    base::FormatSettings settings;
    settings.decimalSeparator = QChar(point);
    settings.thousandSeparator = QChar(group);
    base::useFormatSettings(&settings);

    Layout layout;
    layout.prefix = plainText(input);
    layout.suffix = plainText(input);
    layout.thousands = input.ConsumeBool();
    layout.integerMinimum = input.ConsumeIntegralInRange(0, 4);
    layout.fractionDigits = input.ConsumeIntegralInRange(0, 9);
    layout.fractionMinimum = input.ConsumeIntegralInRange(0, layout.fractionDigits);
    const report::DisplayFormat format(pattern(layout, input));
    const double value = input.ConsumeFloatingPoint<double>();
    if (!std::isfinite(value))
        return;

    const QString text = format.formatNumber(value);
    const QString detail = format.pattern() + QStringLiteral(" on %1 -> ").arg(value, 0, 'g', 17) +
                           fuzzsupport::shown(text);
    const double back =
        readBack(text, layout, settings.decimalSeparator, settings.thousandSeparator, detail);
    const double step = std::pow(10.0, -layout.fractionDigits);
    const double slack = 4 * (std::nextafter(std::fabs(value), INFINITY) - std::fabs(value));
    FUZZ_CHECK(std::fabs(back - value) <= step / 2 * (1 + 1e-9) + slack,
               detail + QStringLiteral(" reads %1").arg(back, 0, 'g', 17));
    FUZZ_CHECK(format.formatNumber(back) == text,
               detail + QStringLiteral(" then ") + format.formatNumber(back));
    base::useFormatSettings(nullptr);
}

// Any pattern, number and date: no crash, no hang, no sanitizer report.
void anyPattern(FuzzedDataProvider &input)
{
    const double number = input.ConsumeFloatingPoint<double>();
    const qint64 whole = input.ConsumeIntegral<qint64>();
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(
        input.ConsumeIntegralInRange<qint64>(-80000000000000, 250000000000000), Qt::UTC);
    const report::DisplayFormat format(fuzzsupport::remainingText(input));
    QString out;
    format.appendNumber(out, number);
    format.appendTo(out, QVariant(whole));
    format.appendTo(out, QVariant(int(whole)));
    format.appendDateTime(out, when);
    format.appendTo(out, QVariant(when.date()));
    format.appendTo(out, QVariant(format.pattern()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool())
        roundTrip(input);
    else
        anyPattern(input);
    return 0;
}
