#pragma once

#include <QString>
#include <optional>

namespace hostdb {

// The date format a session of the embedded host database turns dates into text with and reads
// texts as dates with: the one QUELA.SET_NLS_PARAMETERS sets, the plug-in's short date. Every
// session starts with it, as the host's sessions do once its login has run that routine (Oracle's
// own default before it, DD-MON-RR, is not modelled).
inline constexpr char kSessionDateFormat[] = "DD/MM/YYYY";

// A date (days since 1899-12-30) as text in an Oracle format model. Understood elements: DD, MM,
// MON, YYYY, RRRR, YY, RR, HH24, HH, MI, SS; anything else is written as it stands.
QString formatOracleDate(double days, const QString &model);

// The text read with the same model, as Oracle's implicit conversion reads it: numbers may be
// shorter than their element, any punctuation stands for any other, a four-digit year is taken
// where RR or YY stands. Nothing when the text does not match; error then says why, in Oracle's
// words.
std::optional<double> parseOracleDate(const QString &text, const QString &model, QString &error);

} // namespace hostdb
