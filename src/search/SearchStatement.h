#pragma once

#include <QDate>
#include <QString>

namespace db {
class SqlLines;
}

// The statement layout that the search dialogs share: the caller's SELECT wrapped as an inline
// view, followed by two comment lines that mark where the filter and the ordering go.
namespace search {

// Whether a search dialog offers its search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

inline constexpr char kWhereMarker[] = "/* Clausula WHERE */";
inline constexpr char kOrderByMarker[] = "/* Clausula ORDER BY */";

// How the search text meets the column: both upper-cased, both lower-cased, or as typed.
enum class CaseRule { Maiuscula, Minuscula, Identico };

// What a column holds, as far as a search is concerned: a date compares as a date.
enum class ColumnKind { Text, Number, Date };

// Whether the operator compares values ("=", "<", ...) rather than matching a pattern.
bool comparesValues(const QString &operador);

// The typed text as a date, written as people write one: day, month and year in that order,
// with or without leading zeros, separated by '/', '-' or '.'; a two-digit year is 1950 to 2049,
// as Oracle's RR reads one. Invalid when the text is no such date.
QDate typedDate(const QString &text);

// A column name between double quotes, an inner double quote doubled: no name can end the
// identifier early and change the statement.
QString quoteColumn(const QString &name);

// The comparison that follows the column expression. The value, trimmed, always enters as one
// single-quoted literal with its quotes doubled. The result ends with one blank.
QString Predicado(const QString &operador, const QString &valor);

// "WHERE <expression> <comparison>" for a search on column `field` for `texto`. A date column
// compared with a value compares the days, whatever the case rule: the value must then be a
// valid typedDate (the caller checks; an invalid one raises std::invalid_argument).
QString whereLine(const QString &field, const QString &operador, const QString &texto,
                  CaseRule rule, ColumnKind kind = ColumnKind::Text);

// Replaces sql with the wrapped caller statement, both markers and, when orderField is not
// blank, the initial outer ORDER BY.
void buildStatement(db::SqlLines &sql, const QString &callerSql, const QString &orderField);

// Replaces sql with the caller statement as the inline view T and both markers; no ORDER BY is
// ever written after them, so a line added at the end continues the filter.
void buildReportStatement(db::SqlLines &sql, const QString &callerSql);

// Index of the last line that contains marker, or -1.
int lastLineContaining(const db::SqlLines &sql, const char *marker);

// Replaces the WHERE marker and any previous WHERE line with the marker and `line`; an ORDER BY
// after them stays.
void setWhereLine(db::SqlLines &sql, const QString &line);

// Replaces everything from the ORDER BY marker on with the marker and an ascending ORDER BY on
// the column; the filter stays.
void setOrderBy(db::SqlLines &sql, const QString &fieldName);

} // namespace search
