#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace hostdb {

// One lexical token of an Oracle (or SQLite) statement, its text exactly as written.
struct SqlToken
{
    enum Kind {
        Space,      // blanks, tabs, line breaks
        Comment,    // -- to the end of the line, or /* ... */
        Word,       // unquoted identifier or keyword
        QuotedName, // "identifier" ("" inside stands for one "), or SQLite's `identifier`
        String,     // 'literal', '' inside stands for one '
        Number,     // 12, 1.5, .5, 1e-3
        Symbol,     // operators and punctuation; || := <> != <= >= => are one token
        Mark,       // ? or ?NNN
        Bind,       // :name or :1
    };

    Kind kind;
    QString text;
    bool terminated = true; // false for a quoted token or block comment that the input cut off

    // A word compared without regard to case, or a symbol compared exactly.
    bool is(QStringView word) const;
};

// Splits a statement into tokens. Never fails: whatever is not understood becomes a one-character
// symbol, and an unterminated literal or comment runs to the end of the text.
std::vector<SqlToken> tokenizeSql(QStringView sql);

// The text of a QuotedName or String token without its quotes and with the doubled quotes undone.
QString unquoteSql(const SqlToken &token);

// value as a single-quoted SQL literal, every quote doubled.
QString quoteSqlString(QStringView value);

} // namespace hostdb
