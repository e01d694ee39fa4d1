#pragma once

#include "../DbError.h"

#include "OdbcApi.h"

namespace db::odbc {

// Every diagnostic record of the handle in one error: the driver's texts joined by line
// breaks, SQLSTATE and native code of the first record. Read at once, before another call on
// the handle replaces them.
DatabaseError diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc);

// Raises the handle's diagnostics unless rc is success (warnings count as success).
inline void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle)
{
    if (!SQL_SUCCEEDED(rc))
        throw diagnostics(handleType, handle, rc);
}

} // namespace db::odbc
