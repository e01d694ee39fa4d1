#pragma once

#include <QChar>
#include <QString>

namespace base {

// The plug-in's number and date settings, read once from the system locale; every display format
// and numeric edit takes its separators from here, so tests can pin them.
struct FormatSettings
{
    QChar decimalSeparator;
    QChar thousandSeparator;
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");

    // The separators of the system's locale.
    static FormatSettings fromSystem();
};

// The settings in force: the running plug-in's, else the process's own.
FormatSettings &formatSettings();
// Makes settings the ones in force; nullptr goes back to the process's own.
void useFormatSettings(FormatSettings *settings);

// Sets the separators of a locale (tests pin pt_BR: ',' decimal, '.' thousands).
void useLocaleSeparators(const QString &localeName);

// Whether text reads as a number in the settings in force: the decimal separator, no thousands
// separators, blanks around it allowed. The number goes to value.
bool textToFloat(const QString &text, double &value);

} // namespace base
