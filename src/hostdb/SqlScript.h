#pragma once

#include <QString>
#include <vector>

namespace hostdb {

struct ScriptStatement
{
    QString text;
    int line;   // 1-based line of the script where the statement starts
    bool block; // an anonymous PL/SQL block: it returns no rows
};

// Splits a script the way the host's SQL tools do: a line holding only "/" ends a statement,
// and so does ";" at the end of a line outside a BEGIN ... END block (a block keeps its final
// "END;", a plain statement loses its ";"). Quotes and comments are respected; statements made
// only of blanks and comments are dropped.
std::vector<ScriptStatement> splitScript(const QString &script);

} // namespace hostdb
