#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

// A parameter's value as every backend binds it: one of these kinds, whatever QVariant type
// the query layer was given.
struct BindValue
{
    enum class Kind { Null, Integer, Real, DateTime, Text };

    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QDateTime dateTime; // valid; a QDate comes as the start of its day
    QString text;
};

// What binds as NULL: a null value, an invalid date or date-time, and empty text where the
// server has no empty strings. Oracle stores '' as NULL, and the embedded host database stands
// in for it, so a backend passes emptyTextIsNull when it talks to the embedded host database
// (Oracle does it by itself).
BindValue bindValue(const QVariant &value, bool emptyTextIsNull);

} // namespace db
