/*
 * Collects the diagnostic records of a failed ODBC call, numbered from 1, into one DatabaseError,
 * which it returns for check() to throw.
 */
#include "OdbcError.h"

#include "OdbcText.h"

#include "OdbcApi.h"
#include <QStringList>
#include <vector>

namespace db::odbc {

DatabaseError diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc)
{
    QStringList lines;
    QString sqlState;
    int nativeCode = 0;
    std::vector<SQLWCHAR> text(1024);
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLRETURN got = SQLGetDiagRecW(handleType, handle, record, state, &native, text.data(),
                                       SQLSMALLINT(text.size()), &length);
        // The length leaves out the terminator, so 1024 characters already overflow 1024 units. A
        // message of 1500 grows the buffer to 1501, and later records reuse the larger one.
        if (got == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(text.size())) {
            text.resize(size_t(length) + 1); // message longer than the buffer: ask again
            got = SQLGetDiagRecW(handleType, handle, record, state, &native, text.data(),
                                 SQLSMALLINT(text.size()), &length);
        }
        // Any failure ends the loop, not just running out of records, so a handle that cannot be
        // read leaves the list empty.
        if (!SQL_SUCCEEDED(got))
            break;
        if (record == 1) {
            sqlState = fromSqlText(state, 5);
            nativeCode = int(native);
        }
        lines << fromSqlText(text.data(), qsizetype(text.size()));
    }
    // With no record to quote, the return code is all there is to report.
    if (lines.isEmpty()) {
        lines << (rc == SQL_INVALID_HANDLE
                      ? QStringLiteral("Invalid ODBC handle")
                      : QStringLiteral("ODBC call failed without diagnostics (return code %1)")
                            .arg(rc));
    }
    return DatabaseError(lines.join(u'\n'), sqlState, nativeCode);
}

} // namespace db::odbc
