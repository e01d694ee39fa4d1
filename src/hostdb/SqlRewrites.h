#pragma once

#include "SqlTree.h"

namespace hostdb {

// Folds names, joins schema-qualified names, maps Oracle's built-ins and rewrites || and LIKE,
// in every group. callAtStart: seq is a procedure call of its own inside a block.
void rewrite(Seq &seq, bool callAtStart = false);

// A name as the embedded database spells it: quoted as written, unquoted in upper case.
QString namePart(const Node &n);

// A name node for any text: quoted where it is not a plain name.
Node nameNode(const QString &name, const QString &space);

} // namespace hostdb
