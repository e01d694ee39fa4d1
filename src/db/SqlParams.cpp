/*
 * Rewrites named parameters as '?' marks in one pass from left to right. Each turn of the loop
 * consumes one piece of the text, and quoted runs and comments are copied whole, so a colon inside
 * them never reaches the parameter test.
 */
#include "SqlParams.h"

#include "DbTypes.h"

namespace db {

namespace {
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}
} // namespace

ParsedStatement parseParams(const QString &sql)
{
    ParsedStatement out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Copies a quoted run ('...' or "...", the quote doubled inside) unchanged.
    auto copyQuoted = [&](QChar quote) {
        out.text += sql[i++];
        while (i < n) {
            const QChar c = sql[i++];
            out.text += c;
            if (c == quote) {
                // A doubled quote, as in 'it''s', continues the run; an unclosed one is copied to
                // the end of the text.
                if (i < n && sql[i] == quote) {
                    out.text += sql[i++];
                    continue;
                }
                return;
            }
        }
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            copyQuoted(c);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The line break itself is left for the next turn; without one the comment runs to the
            // end.
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            out.text += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out.text += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == u':' && i + 1 < n && isNameChar(sql[i + 1]) &&
                   (i == 0 || (sql[i - 1] != u':' && !isNameChar(sql[i - 1])))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            // For ":a, :b, :a" markNames becomes a, b, a, while names holds only a, b.
            out.markNames.append(name);
            bool seen = false;
            for (const QString &known : std::as_const(out.names))
                seen = seen || sameName(known, name);
            if (!seen)
                out.names.append(name);
            out.text += u'?';
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

} // namespace db
