#pragma once

#include "SqlTree.h"

namespace hostdb {

// Folds names, joins schema-qualified names, maps Oracle's built-ins and rewrites || and LIKE,
// in every group. callAtStart: seq is a procedure call of its own inside a block.
void rewrite(Seq &seq, bool callAtStart = false);

// A name as the embedded database spells it: quoted as written, unquoted in upper case.
QString namePart(const Node &n);

// A date expression in the select list goes through ORA_DATE, whose column is declared DATE, so
// that the query layer sees a date field and not a number.
void typeDateColumns(Seq &stmt);

} // namespace hostdb
