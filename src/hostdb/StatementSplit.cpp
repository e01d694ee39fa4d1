#include "StatementSplit.h"

#include "ExpressionTypes.h"
#include "SqlRewrites.h"

namespace hostdb {

namespace {

constexpr int kMaxBlockDepth = 16; // nested BEGIN ... END

std::vector<Seq> splitStatements(const Seq &seq)
{
    std::vector<Seq> parts(1);
    for (const Node &n : seq) {
        if (n.isSymbol(u";"))
            parts.emplace_back();
        else
            parts.back().push_back(n);
    }
    return parts;
}

QString statementText(Seq &seq)
{
    if (!seq.empty())
        seq.front().space.clear();
    return written(seq);
}

// Overwrites a text that held a secret before its memory goes back to the heap.
void wipe(QString &text)
{
    text.detach();
    std::fill(text.begin(), text.end(), QChar(u' '));
    text.clear();
}

// SET ROLE r IDENTIFIED BY pw -> SELECT ORA_SET_ROLE('R', 'pw'); the password only ever travels
// as a quoted literal.
bool translateSetRole(const Seq &stmt, std::vector<QString> &out)
{
    if (size(stmt) < 5 || !stmt[0].isWord(u"SET") || !stmt[1].isWord(u"ROLE") ||
        !stmt[2].isName() || !stmt[3].isWord(u"IDENTIFIED") || !stmt[4].isWord(u"BY"))
        return false;
    const Node &role = stmt[2];
    QString password;
    if (size(stmt) == 6 &&
        (stmt[5].tok.kind == SqlToken::QuotedName || stmt[5].tok.kind == SqlToken::String)) {
        password = unquoteSql(stmt[5].tok);
    } else {
        Seq rest(stmt.begin() + 5, stmt.end());
        password = statementText(rest);
    }
    QString quoted = quoteSqlString(password);
    out.push_back(
        QStringLiteral("SELECT ORA_SET_ROLE(%1, %2)").arg(quoteSqlString(namePart(role)), quoted));
    wipe(password);
    wipe(quoted);
    return true;
}

// A procedure call standing as a statement: a name, maybe dotted, maybe with arguments.
bool isCall(const Seq &stmt)
{
    if (stmt.empty() || stmt[0].tok.kind != SqlToken::Word || stmt[0].group || isKeyword(stmt[0]))
        return false;
    int i = 0;
    while (isDot(stmt, i + 1) && i + 2 < size(stmt) && stmt[i + 2].isName())
        i += 2;
    return i + 1 == size(stmt) || (i + 2 == size(stmt) && stmt[i + 1].group);
}

void translateStatements(const Seq &all, std::vector<QString> &out, int depth);

void translatePlain(Seq stmt, std::vector<QString> &out)
{
    if (stmt.empty() || translateSetRole(stmt, out))
        return;
    rewrite(stmt);
    applyTypes(stmt);
    if (stmt[0].isWord(u"DELETE") && (size(stmt) < 2 || !stmt[1].isWord(u"FROM")))
        stmt.insert(stmt.begin() + 1, word(QStringLiteral("FROM")));
    out.push_back(statementText(stmt));
}

// The body of BEGIN ... END: one statement per call or DML.
void translateBlock(const Seq &body, std::vector<QString> &out, int depth)
{
    const size_t before = out.size();
    for (Seq &stmt : splitStatements(body)) {
        if (stmt.empty() || (size(stmt) == 1 && stmt[0].isWord(u"NULL")))
            continue;
        if (isCall(stmt)) {
            rewrite(stmt, true);
            out.push_back(QStringLiteral("SELECT ") + statementText(stmt));
        } else {
            translateStatements(stmt, out, depth);
        }
    }
    if (out.size() == before)
        out.push_back(QStringLiteral("SELECT NULL WHERE 0")); // an empty block does nothing
}

bool opensBlock(const Seq &all, int i)
{
    if (!all[i].isWord(u"BEGIN"))
        return false;
    if (i + 1 >= size(all) || all[i + 1].isSymbol(u";"))
        return false;
    const Node &next = all[i + 1];
    return !(next.isWord(u"TRANSACTION") || next.isWord(u"DEFERRED") || next.isWord(u"IMMEDIATE") ||
             next.isWord(u"EXCLUSIVE"));
}

// Index of the END that closes the block opened at begin, or -1.
int blockEnd(const Seq &all, int begin)
{
    int depth = 0;
    for (int i = begin; i < size(all); ++i) {
        if (all[i].isWord(u"BEGIN") || all[i].isWord(u"CASE"))
            ++depth;
        else if (all[i].isWord(u"END") && --depth == 0)
            return i;
    }
    return -1;
}

void translateStatements(const Seq &all, std::vector<QString> &out, int depth)
{
    int i = 0;
    while (i < size(all)) {
        if (all[i].isSymbol(u";")) {
            ++i;
            continue;
        }
        if (opensBlock(all, i)) {
            const int end = depth < kMaxBlockDepth ? blockEnd(all, i) : -1;
            if (end < 0) { // let SQLite reject the text as written
                Seq rest(all.begin() + i, all.end());
                out.push_back(statementText(rest));
                return;
            }
            translateBlock(Seq(all.begin() + i + 1, all.begin() + end), out, depth + 1);
            i = end + 1;
            if (i < size(all) && all[i].tok.kind == SqlToken::Word && !isKeyword(all[i]))
                ++i; // END label
            continue;
        }
        int j = i;
        while (j < size(all) && !all[j].isSymbol(u";"))
            ++j;
        int k = j;
        while (k < size(all) && all[k].isSymbol(u";"))
            ++k;
        if (depth == 0 && k < size(all))
            j = size(all); // one text, one statement: SQLite refuses the rest as the host would
        translatePlain(Seq(all.begin() + i, all.begin() + j), out);
        i = j;
    }
}

} // namespace

std::vector<std::string> splitAndTranslate(const QString &oracleSql)
{
    const std::vector<SqlToken> tokens = tokenizeSql(oracleSql);
    // A literal, name or comment that the text cuts off swallows whatever a rewrite would write
    // after it, so no rewrite could keep its meaning; the text is wrong in Oracle as in SQLite.
    const bool cutOff = !tokens.empty() && !tokens.back().terminated;
    Seq all;
    std::vector<QString> statements;
    if (!cutOff && parse(tokens, all))
        translateStatements(all, statements, 0);
    else
        statements.push_back(oracleSql);
    if (statements.empty())
        statements.push_back(oracleSql);
    std::vector<std::string> result;
    for (QString &s : statements) {
        result.push_back(s.toStdString());
        wipe(s);
    }
    return result;
}

} // namespace hostdb
