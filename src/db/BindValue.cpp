/*
 * Reduces a QVariant to the few kinds a backend has to bind. The result starts as Null, and a case
 * raises the kind only once it has a usable value.
 */
#include "BindValue.h"

namespace db {

BindValue bindValue(const QVariant &value, bool emptyTextIsNull)
{
    BindValue bound;
    // A QVariant can be null and still carry a type, so nullness is tested before the type is
    // looked at.
    switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
    case QMetaType::UnknownType:
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        bound.kind = BindValue::Kind::Integer;
        bound.integer = value.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        bound.kind = BindValue::Kind::Real;
        bound.real = value.toDouble();
        break;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        bound.dateTime =
            value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        // An invalid date leaves the kind at Null.
        if (bound.dateTime.isValid())
            bound.kind = BindValue::Kind::DateTime;
        break;
    default:
        bound.text = value.toString();
        if (!bound.text.isEmpty() || !emptyTextIsNull)
            bound.kind = BindValue::Kind::Text;
        break;
    }
    return bound;
}

} // namespace db
