/*
 * Writes the SQL text of the searches and edits it line by line. whereLine makes a filter from a
 * column, an operator and a text, using quoteColumn for the name and Predicado for the comparison.
 * buildStatement or buildReportStatement lays out the wrapped SELECT with its two markers, and
 * setWhereLine and setOrderBy later replace what stands behind them. The markers are the only
 * record of where each part begins, so they must stay in the text, the filter's before the
 * ordering's.
 */
#include "SearchStatement.h"

#include "db/Query.h"

#include <QRegularExpression>
#include <stdexcept>

namespace search {

namespace {
// O'Neil becomes 'O''Neil', so an apostrophe in the text does not end the literal.
QString quoteLiteral(QString value)
{
    value.replace(u'\'', QStringLiteral("''"));
    return u'\'' + value + u'\'';
}
} // namespace

bool comparesValues(const QString &operador)
{
    static const QStringList operators{QStringLiteral("="),  QStringLiteral("<"),
                                       QStringLiteral("<="), QStringLiteral(">"),
                                       QStringLiteral(">="), QStringLiteral("<>")};
    return operators.contains(operador);
}

// The pattern checks the shape and QDate the calendar. The \2 demands the same separator twice, so
// "5-3-24" gives 5 March 2024 but "5-3/24" gives nothing; "31/02/2024" fits the pattern and still
// comes back invalid. Of two-digit years, 49 means 2049 and 50 means 1950.
QDate typedDate(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    int year = m.captured(4).toInt();
    if (m.captured(4).size() == 2)
        year += year < 50 ? 2000 : 1900;
    return QDate(year, m.captured(3).toInt(), m.captured(1).toInt());
}

// Oracle matches a quoted name with its exact letter case, so the name must be spelled as the
// column is.
QString quoteColumn(const QString &name)
{
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

// For "ana", Contendo gives LIKE '%ana%', Iniciado LIKE 'ana%' and Finalizado LIKE '%ana'. Any
// other operator is copied into the SQL as it is, so it must be one that SQL knows.
QString Predicado(const QString &operador, const QString &valor)
{
    const QString value = valor.trimmed();
    if (operador == u"Contendo")
        return QStringLiteral("LIKE ") + quoteLiteral(u'%' + value + u'%') + u' ';
    if (operador == u"Iniciado")
        return QStringLiteral("LIKE ") + quoteLiteral(value + u'%') + u' ';
    if (operador == u"Finalizado")
        return QStringLiteral("LIKE ") + quoteLiteral(u'%' + value) + u' ';
    return operador + u' ' + quoteLiteral(value) + u' ';
}

QString whereLine(const QString &field, const QString &operador, const QString &texto,
                  CaseRule rule, ColumnKind kind)
{
    if (kind == ColumnKind::Date && comparesValues(operador)) {
        // A date's text begins with its day: compared as text, 02/05 would come before 15/04.
        // The column may hold a time of day; the user means the day.
        const QDate date = typedDate(texto);
        if (!date.isValid())
            throw std::invalid_argument("not a date: " + texto.toStdString());
        return QStringLiteral("WHERE TRUNC(") + quoteColumn(field) + QStringLiteral(") ") +
               operador + QStringLiteral(" TO_DATE('") + date.toString(u"dd/MM/yyyy") +
               QStringLiteral("', 'DD/MM/YYYY') ");
    }
    // The column and the text get the same case treatment, or they could not meet: Maiuscula with
    // "Ana" and Iniciado gives Upper("NOME") LIKE 'ANA%' for a column NOME. Date columns with a
    // pattern operator come this way too.
    QString expression;
    QString value;
    switch (rule) {
    case CaseRule::Maiuscula:
        expression = QStringLiteral("Upper(") + quoteColumn(field) + u')';
        value = texto.toUpper();
        break;
    case CaseRule::Minuscula:
        expression = QStringLiteral("Lower(") + quoteColumn(field) + u')';
        value = texto.toLower();
        break;
    case CaseRule::Identico:
        expression = quoteColumn(field);
        value = texto;
        break;
    }
    return QStringLiteral("WHERE ") + expression + u' ' + Predicado(operador, value);
}

void buildStatement(db::SqlLines &sql, const QString &callerSql, const QString &orderField)
{
    sql.clear();
    sql.add(QStringLiteral("SELECT * FROM ("));
    sql.add(callerSql);
    sql.add(QStringLiteral(")"));
    sql.add(QLatin1String(kWhereMarker));
    sql.add(QLatin1String(kOrderByMarker));
    const QString order = orderField.trimmed();
    if (!order.isEmpty())
        sql.add(QStringLiteral("ORDER BY ") + quoteColumn(order));
}

void buildReportStatement(db::SqlLines &sql, const QString &callerSql)
{
    sql.clear();
    sql.add(QStringLiteral("SELECT T.*  FROM ("));
    sql.add(callerSql);
    sql.add(QStringLiteral(") T "));
    sql.add(QLatin1String(kWhereMarker));
    sql.add(QLatin1String(kOrderByMarker));
}

// Searches from the end because the caller's own SELECT may contain the same marker, and the outer
// one comes after it.
int lastLineContaining(const db::SqlLines &sql, const char *marker)
{
    const QLatin1String text(marker);
    for (int i = sql.count() - 1; i >= 0; --i) {
        if (sql[i].contains(text))
            return i;
    }
    return -1;
}

void setWhereLine(db::SqlLines &sql, const QString &line)
{
    int where = lastLineContaining(sql, kWhereMarker);
    const int orderBy = lastLineContaining(sql, kOrderByMarker);
    if (where < 0) {
        // Not a statement of ours: the filter goes before the ordering.
        where = orderBy >= 0 ? orderBy : sql.count();
    } else {
        // The old marker and WHERE line go; whatever ordering follows them stays.
        const int end = orderBy > where ? orderBy : sql.count();
        for (int i = where; i < end; ++i)
            sql.remove(where);
    }
    sql.insert(where, QLatin1String(kWhereMarker));
    sql.insert(where + 1, line);
}

void setOrderBy(db::SqlLines &sql, const QString &fieldName)
{
    const int orderBy = lastLineContaining(sql, kOrderByMarker);
    if (orderBy >= 0) {
        while (sql.count() > orderBy)
            sql.remove(orderBy);
    }
    sql.add(QLatin1String(kOrderByMarker));
    sql.add(QStringLiteral("ORDER BY ") + quoteColumn(fieldName));
}

} // namespace search
