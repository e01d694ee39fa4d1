/*
 * Converts between calendar date-times, day counts and texts. Values built here from a date and a
 * time go through calendarDateTime(), which fixes them to UTC so that no clock change can shift
 * them.
 */
#include "DbTypes.h"

#include <cmath>

namespace db {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsecsPerDay = 86400000.0;
} // namespace

QDateTime calendarDateTime(QDate date, QTime time)
{
    return QDateTime(date, time, Qt::UTC);
}

double dateTimeToDays(const QDateTime &value)
{
    // Noon on 1900-01-01 is 2 whole days plus 0.5, so 2.5.
    const double days = double(kEpoch.daysTo(value.date()));
    return days + value.time().msecsSinceStartOfDay() / kMsecsPerDay;
}

QDateTime daysToDateTime(double days)
{
    // Rounding down keeps the fraction positive before the epoch too: -0.75 is day -1 plus 0.25,
    // hence 1899-12-29 06:00.
    double whole = std::floor(days);
    qint64 msecs = std::llround((days - whole) * kMsecsPerDay);
    // A fraction just short of 1 can round to 86400000 ms, which is no valid time of day; it
    // becomes midnight of the next day.
    if (msecs >= qint64(kMsecsPerDay)) {
        whole += 1;
        msecs = 0;
    }
    return calendarDateTime(kEpoch.addDays(qint64(whole)),
                            QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QDateTime isoToDateTime(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype split = t.indexOf(u'T');
    if (split < 0)
        split = t.indexOf(u' ');
    const QDate date = QDate::fromString(split < 0 ? t : t.left(split), Qt::ISODate);
    const QTime time =
        split < 0 ? QTime(0, 0) : QTime::fromString(t.mid(split + 1), Qt::ISODateWithMs);
    if (date.isValid() && time.isValid())
        return calendarDateTime(date, time);
    // What does not split into a valid date and time goes to Qt's own ISO reader, which
    // understands zone offsets.
    return QDateTime::fromString(t, Qt::ISODateWithMs);
}

QString numberText(double value)
{
    // From 1e15 on, even whole numbers take the 15-digit form, so 1e15 itself shows as 1e+15.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString valueText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return numberText(value.toDouble());
    return value.toString();
}

QString dateTimeText(const QDateTime &value, bool dateOnly)
{
    // Midnight is left out even when dateOnly is false.
    const bool noTime = dateOnly || value.time().msecsSinceStartOfDay() == 0;
    return value.toString(noTime ? QStringLiteral("dd/MM/yyyy")
                                 : QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

} // namespace db
