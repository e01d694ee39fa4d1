#pragma once

#include <QString>
#include <QStringList>

namespace db {

// A statement whose named parameters (:name, :1) have been replaced by positional '?' marks.
struct ParsedStatement
{
    QString text;          // the statement with each :name occurrence replaced by '?'
    QStringList markNames; // the parameter name of each '?', in text order, as written
    QStringList names;     // distinct names in order of first appearance, as first written
};

// Finds named parameters with a tokenizer that skips string literals, quoted identifiers,
// -- and /* */ comments; ':=' and '::' are not parameters.
ParsedStatement parseParams(const QString &sql);

} // namespace db
