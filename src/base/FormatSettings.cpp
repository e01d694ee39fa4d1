#include "FormatSettings.h"

#include <QLocale>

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

} // namespace base
