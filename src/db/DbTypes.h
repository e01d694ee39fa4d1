#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

// The data types a field can report. Date-times count in days since 1899-12-30, the time of day
// being the fraction, which is what the host's date arithmetic expects (d + 1 is tomorrow).
enum class FieldType { String, Integer, Float, Date, DateTime, Other };

// A date-time from the database: a calendar value with no zone, so that no local rule (a
// midnight that a clock change skips) can make it invalid. Its date() and time() are as stored.
QDateTime calendarDateTime(QDate date, QTime time = QTime(0, 0));

// Days since 1899-12-30 (wall-clock date and time, no zone) <-> QDateTime, exact to the
// millisecond; the QDateTime coming back is a calendar value.
double dateTimeToDays(const QDateTime &value);
QDateTime daysToDateTime(double days);

// An ISO 8601 date or date-time text ("2024-02-29", "2024-02-29T22:00:00", a blank for the T) as
// a calendar value; a text with a zone offset keeps it. Invalid when the text is not one.
QDateTime isoToDateTime(const QString &text);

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
