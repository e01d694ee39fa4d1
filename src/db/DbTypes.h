#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

// The data types a field can report. Date-times count in days since 1899-12-30, the time of day
// being the fraction, which is what the host's date arithmetic expects (d + 1 is tomorrow).
enum class FieldType { String, Integer, Float, Date, DateTime, Other };

// Days since 1899-12-30 (local time, no zone) <-> QDateTime, exact to the millisecond.
double dateTimeToDays(const QDateTime &value);
QDateTime daysToDateTime(double days);

// Text forms shared by the backends: whole numbers without a fraction, others with 15 digits;
// date-times as dd/MM/yyyy, with hh:mm:ss when the time is not midnight or dateOnly is false.
QString numberText(double value);
QString dateTimeText(const QDateTime &value, bool dateOnly = false);
// A field's value as a key or a caption shows it: null empty, numbers as numberText, the rest as
// the value's own text.
QString valueText(const QVariant &value);

// Case-insensitive comparison used for database, parameter and field names.
inline bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace db
