/*
 * Keeps the separators in force and parses typed numbers with them. formatSettings picks the
 * installed object if there is one, else a process-wide one filled from the system locale on first
 * use; changes through its reference reach whichever is in force.
 */
#include "FormatSettings.h"

#include <QLocale>
#include <cmath>

namespace base {

namespace {
FormatSettings fromLocale(const QLocale &locale)
{
    FormatSettings s;
    s.decimalSeparator = locale.decimalPoint().at(0);
    s.thousandSeparator =
        locale.groupSeparator().isEmpty() ? QChar() : locale.groupSeparator().at(0);
    return s;
}

FormatSettings *&installedSettings()
{
    static FormatSettings *installed = nullptr;
    return installed;
}
} // namespace

FormatSettings FormatSettings::fromSystem()
{
    return fromLocale(QLocale::system());
}

FormatSettings &formatSettings()
{
    static FormatSettings processSettings = FormatSettings::fromSystem();
    FormatSettings *installed = installedSettings();
    return installed ? *installed : processSettings;
}

// Only the pointer is kept, so settings must outlive its installation.
void useFormatSettings(FormatSettings *settings)
{
    installedSettings() = settings;
}

void useLocaleSeparators(const QString &localeName)
{
    const FormatSettings s = fromLocale(QLocale(localeName));
    formatSettings().decimalSeparator = s.decimalSeparator;
    formatSettings().thousandSeparator = s.thousandSeparator;
}

bool textToFloat(const QString &text, double &value)
{
    QString s = text.trimmed();
    const QChar decimal = formatSettings().decimalSeparator;
    if (decimal != u'.') {
        // With ',' as decimal, "12,5" becomes "12.5", while "1.234" is refused here rather than
        // read as a fraction.
        if (s.contains(u'.'))
            return false;
        s.replace(decimal, u'.');
    }
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    value = c.toDouble(s, &ok);
    // The C locale also parses "inf" and "nan", hence the finite check.
    return ok && std::isfinite(value);
}

} // namespace base
