/*
 * Default typed reads for the backends, together with the wiping of statement texts. The reads go
 * through the virtual value() and choose the conversion by the type found in the current row; the
 * declared column type only decides whether toString() shows a time.
 */
#include "Backend.h"

#include <algorithm>
#include <cmath>

namespace db {

void wipeTexts(std::vector<std::string> &texts)
{
    // Blanks replace the characters in place, so the texts keep their number and lengths.
    for (std::string &text : texts)
        std::fill(text.begin(), text.end(), ' ');
}

double Statement::toDouble(int column)
{
    const QVariant v = value(column);
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QDateTime:
        return dateTimeToDays(v.toDateTime());
    case QMetaType::QString:
        return v.toString().trimmed().toDouble(); // C locale; 0 when it is no number
    default:
        return 0;
    }
}

qint64 Statement::toInt64(int column)
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    // Whole-number text is parsed as an integer first, since a double would lose the last digits
    // beyond 2^53.
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 whole = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return whole;
    }
    // Rounds half away from zero: the text "2.5" fails the integer parse, reads as 2.5 and gives
    // 3.
    return std::llround(toDouble(column));
}

QString Statement::toString(int column)
{
    const QVariant v = value(column);
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return numberText(v.toDouble());
    case QMetaType::QDateTime:
        return dateTimeText(v.toDateTime(), columnType(column) == FieldType::Date);
    default:
        return v.toString();
    }
}

QDateTime Statement::toDateTime(int column)
{
    const QVariant v = value(column);
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QString:
        return isoToDateTime(v.toString().trimmed());
    case QMetaType::LongLong:
    case QMetaType::Double:
        return daysToDateTime(v.toDouble());
    default:
        return {};
    }
}

} // namespace db
