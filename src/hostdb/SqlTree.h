#pragma once

#include "SqlTokenizer.h"

#include <QString>
#include <utility>
#include <vector>

// The translation works on the token list with parentheses folded into nested groups, so that
// a function call, a parenthesised expression or a subquery is one step for the rewrite passes.
// Comments are dropped; blanks between tokens become one blank, or one line break with the
// next line's indentation.

namespace hostdb {

struct Node
{
    SqlToken tok{SqlToken::Symbol, QString()};
    QString space; // before the node: "", " ", or a line break and the indentation
    bool group = false;
    bool closed = true; // a group whose ")" was written
    QString closeSpace;
    std::vector<Node> kids;

    bool isWord(QStringView word) const
    {
        return !group && tok.kind == SqlToken::Word && tok.is(word);
    }
    bool isSymbol(QStringView symbol) const
    {
        return !group && tok.is(symbol) && tok.kind == SqlToken::Symbol;
    }
    bool isName() const
    {
        return !group && (tok.kind == SqlToken::Word || tok.kind == SqlToken::QuotedName);
    }
};
using Seq = std::vector<Node>;

Node word(const QString &text, const QString &space = QStringLiteral(" "));
Node group(Seq kids, const QString &space = QString());

// False when the parentheses nest deeper than the passes are willing to recurse.
bool parse(const std::vector<SqlToken> &tokens, Seq &out);

// The nodes as SQL text again.
QString written(const Seq &seq);

bool isWordChar(QChar c);

// Words that end or join expressions: never a function name, never an operand.
bool isKeyword(const Node &n);

int size(const Seq &seq);

// Index of the CASE (backward from an END) or END (forward from a CASE) that pairs with seq[i].
int matchCase(const Seq &seq, int i, int step);

bool isDot(const Seq &seq, int i);

// End of the primary (name, literal, call, group, CASE ... END) that starts at i; i if none.
int primaryEnd(const Seq &seq, int i);

// Start of the primary that ends just before end; end if none.
int primaryStart(const Seq &seq, int end);

bool isSign(const Node &n);
bool isArithmetic(const Node &n, bool withConcat);

// End of the arithmetic expression that starts at begin; begin if there is none.
int operandEnd(const Seq &seq, int begin, bool withConcat);

// Start of the arithmetic expression that ends just before end; end if there is none.
int operandStart(const Seq &seq, int end, bool withConcat);

// name(arg, arg, ...) as two nodes, the arguments taken from seq.
Seq call(const QString &name, Seq &seq, const std::vector<std::pair<int, int>> &args,
         const QString &space);

void replace(Seq &seq, int from, int to, Seq with);

} // namespace hostdb
