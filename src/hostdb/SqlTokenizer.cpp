/*
 * Cuts SQL text into tokens that, joined in order, give back the input exactly, blanks and
 * comments included. A single forward pass picks each token's kind from the current character and
 * the one after it, and the skip helpers return the index just past the token. Nothing is
 * rejected: an unclosed quote or block comment runs to the end of the text and is marked as not
 * terminated. Unquoting relies on that mark to know whether there is a closing quote to strip.
 */
#include "SqlTokenizer.h"

namespace hostdb {

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

// Oracle lets $ and # continue an identifier.
bool isWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// ASCII digits only, unlike isWordPart, which takes digits of other scripts too.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Index just past the quoted token that starts at begin, where quote doubles to escape itself.
qsizetype skipQuoted(QStringView sql, qsizetype begin, QChar quote, bool *terminated)
{
    qsizetype i = begin + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            // A doubled quote is content: in 'it''s' the pair at 3 and 4 is skipped, and the
            // closing quote at 6 makes the result 7.
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            *terminated = true;
            return i + 1;
        }
        ++i;
    }
    *terminated = false;
    return i;
}

qsizetype skipNumber(QStringView sql, qsizetype i)
{
    const qsizetype n = sql.size();
    while (i < n && isDigit(sql[i]))
        ++i;
    if (i < n && sql[i] == u'.') {
        ++i;
        while (i < n && isDigit(sql[i]))
            ++i;
    }
    // The exponent counts only if a digit follows: 2.5E-3 is one number, while 1e stops after the
    // 1 and leaves e to start a word.
    if (i < n && (sql[i] == u'e' || sql[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (sql[j] == u'+' || sql[j] == u'-'))
            ++j;
        if (j < n && isDigit(sql[j])) {
            i = j;
            while (i < n && isDigit(sql[i]))
                ++i;
        }
    }
    return i;
}

} // namespace

bool SqlToken::is(QStringView word) const
{
    if (kind == Word)
        return QStringView(text).compare(word, Qt::CaseInsensitive) == 0;
    if (kind == Symbol)
        return text == word;
    // Quoted names and strings match nothing, so "FROM" in quotes is not taken for the keyword.
    return false;
}

std::vector<SqlToken> tokenizeSql(QStringView sql)
{
    static const QStringView twoCharSymbols[] = {u"||", u":=", u"<>", u"!=", u"<=", u">=", u"=>"};

    std::vector<SqlToken> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        SqlToken::Kind kind = SqlToken::Symbol;
        bool terminated = true;
        // At least one character is consumed each round, so the loop always advances.
        qsizetype end = i + 1;
        if (c.isSpace()) {
            kind = SqlToken::Space;
            while (end < n && sql[end].isSpace())
                ++end;
        } else if (c == u'-' && next == u'-') {
            kind = SqlToken::Comment;
            while (end < n && sql[end] != u'\n')
                ++end;
        } else if (c == u'/' && next == u'*') {
            kind = SqlToken::Comment;
            const qsizetype close = sql.indexOf(u"*/", i + 2);
            terminated = close >= 0;
            end = terminated ? close + 2 : n;
        } else if (c == u'\'') {
            kind = SqlToken::String;
            end = skipQuoted(sql, i, c, &terminated);
        } else if (c == u'"' || c == u'`') { // SQLite's `name` too: the output uses it
            kind = SqlToken::QuotedName;
            end = skipQuoted(sql, i, c, &terminated);
        } else if (isWordStart(c)) {
            kind = SqlToken::Word;
            while (end < n && isWordPart(sql[end]))
                ++end;
        } else if (isDigit(c) || (c == u'.' && isDigit(next))) {
            kind = SqlToken::Number;
            end = skipNumber(sql, i);
        } else if (c == u'?') {
            kind = SqlToken::Mark;
            while (end < n && isDigit(sql[end]))
                ++end;
        } else if (c == u':' && (isWordPart(next))) {
            // In := the next character is no word part, so it falls through to the symbols.
            kind = SqlToken::Bind;
            while (end < n && isWordPart(sql[end]))
                ++end;
        } else {
            for (QStringView pair : twoCharSymbols) {
                if (sql.mid(i, 2) == pair) {
                    end = i + 2;
                    break;
                }
            }
        }
        tokens.push_back({kind, sql.mid(i, end - i).toString(), terminated});
        i = end;
    }
    return tokens;
}

QString unquoteSql(const SqlToken &token)
{
    if (token.kind != SqlToken::QuotedName && token.kind != SqlToken::String)
        return token.text;
    const QChar quote = token.text.front();
    // Without a closing quote only the opening one is dropped, so no content is lost.
    QString inner = token.text.mid(1, token.text.size() - (token.terminated ? 2 : 1));
    return inner.replace(QString(2, quote), QString(quote));
}

QString quoteSqlString(QStringView value)
{
    QString quoted = value.toString();
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

} // namespace hostdb
