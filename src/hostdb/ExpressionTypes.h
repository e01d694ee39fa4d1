#pragma once

#include "SqlTree.h"

namespace hostdb {

// Oracle's type of an expression, as far as the embedded database needs it.
enum class SqlType { Unknown, Number, Text, Date };

// Gives a rewritten statement the types Oracle would give it. SQLite keeps a date as a day
// number, so where Oracle sees a DATE:
// - a select list's computed date becomes a date column, through ORA_DATE (see DateColumn.h);
// - a date that Oracle turns into text (an argument of a text function, LIKE, ||) goes through
//   ORA_DATE_TEXT, and a text compared with a date through ORA_TEXT_DATE: both follow the
//   session's date format, as Oracle's implicit conversions do.
// The types come from the host's tables, through subqueries and column aliases.
void applyTypes(Seq &stmt);

} // namespace hostdb
