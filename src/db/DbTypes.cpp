#include "DbTypes.h"

#include <cmath>

namespace db {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsecsPerDay = 86400000.0;
} // namespace

double dateTimeToDays(const QDateTime &value)
{
    const double days = double(kEpoch.daysTo(value.date()));
    return days + value.time().msecsSinceStartOfDay() / kMsecsPerDay;
}

QDateTime daysToDateTime(double days)
{
    double whole = std::floor(days);
    qint64 msecs = std::llround((days - whole) * kMsecsPerDay);
    if (msecs >= qint64(kMsecsPerDay)) {
        whole += 1;
        msecs = 0;
    }
    return QDateTime(kEpoch.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QString numberText(double value)
{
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
    const bool noTime = dateOnly || value.time().msecsSinceStartOfDay() == 0;
    return value.toString(noTime ? QStringLiteral("dd/MM/yyyy")
                                 : QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

} // namespace db
