#pragma once

#include "OdbcApi.h"
#include <QString>

namespace db::odbc {

// The wide ODBC calls speak UTF-16, which is QString's own encoding.
static_assert(sizeof(SQLWCHAR) == sizeof(QChar), "SQLWCHAR must be UTF-16");

inline SQLWCHAR *sqlText(const QString &text)
{
    // The driver manager only reads input strings; the API just lacks the const.
    return reinterpret_cast<SQLWCHAR *>(const_cast<ushort *>(text.utf16()));
}

// Text up to the terminator. The driver manager reports lengths in bytes of the driver's own
// encoding for ANSI drivers, so the terminator is the only length to trust.
inline QString fromSqlText(const SQLWCHAR *text, qsizetype capacity)
{
    qsizetype length = 0;
    while (length < capacity && text[length] != 0)
        ++length;
    return QString(reinterpret_cast<const QChar *>(text), length);
}

} // namespace db::odbc
