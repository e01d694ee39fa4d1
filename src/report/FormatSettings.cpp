/*
 * Keeps one set of number separators for the whole process, read from the system locale on first
 * use and replaceable from a named locale.
 */
#include "FormatSettings.h"

#include <QLocale>

namespace report {

namespace {
FormatSettings fromLocale(const QLocale &locale)
{
    FormatSettings s;
    s.decimalSeparator = locale.decimalPoint().at(0);
    // Languages without grouping give a null QChar, as at(0) needs a non-empty string.
    s.thousandSeparator =
        locale.groupSeparator().isEmpty() ? QChar() : locale.groupSeparator().at(0);
    return s;
}
} // namespace

FormatSettings &formatSettings()
{
    static FormatSettings settings = fromLocale(QLocale::system());
    return settings;
}

void useLocaleSeparators(const QString &localeName)
{
    const FormatSettings s = fromLocale(QLocale(localeName));
    formatSettings().decimalSeparator = s.decimalSeparator;
    formatSettings().thousandSeparator = s.thousandSeparator;
}

} // namespace report
