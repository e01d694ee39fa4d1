#include "OracleDialect.h"

#include "DateColumn.h"
#include "HostObjects.h"
#include "OracleFunctions.h"
#include "SqlTokenizer.h"
#include "db/DbError.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <exception>

// The translation works on the token list with parentheses folded into nested groups, so that
// a function call, a parenthesised expression or a subquery is one step for the rewrite passes.
// Comments are dropped; blanks between tokens become one blank, or one line break with the
// next line's indentation.

namespace hostdb {

namespace {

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

constexpr int kMaxDepth = 200;     // nested parentheses
constexpr int kMaxBlockDepth = 16; // nested BEGIN ... END
constexpr qsizetype kCacheLimit = 2000;

Node word(const QString &text, const QString &space = QStringLiteral(" "))
{
    Node n;
    n.tok = {SqlToken::Word, text};
    n.space = space;
    return n;
}

Node group(Seq kids, const QString &space = QString())
{
    Node n;
    n.tok = {SqlToken::Symbol, QStringLiteral("(")};
    n.group = true;
    n.space = space;
    n.kids = std::move(kids);
    return n;
}

QString spaceOf(const QString &skipped)
{
    if (skipped.isEmpty())
        return {};
    const qsizetype lineBreak = skipped.lastIndexOf(u'\n');
    return lineBreak < 0 ? QStringLiteral(" ") : u'\n' + skipped.mid(lineBreak + 1); // indentation
}

// False when the parentheses nest deeper than the passes are willing to recurse.
bool parse(const std::vector<SqlToken> &tokens, Seq &out)
{
    std::vector<Seq> levels(1);
    std::vector<Node> openers;
    QString skipped;
    for (const SqlToken &tok : tokens) {
        if (tok.kind == SqlToken::Space || tok.kind == SqlToken::Comment) {
            skipped += tok.kind == SqlToken::Space ? tok.text : QStringLiteral(" ");
            continue;
        }
        Node node;
        node.tok = tok;
        node.space = spaceOf(skipped);
        skipped.clear();
        if (node.isSymbol(u"(")) {
            if (levels.size() > kMaxDepth)
                return false;
            node.group = true;
            openers.push_back(std::move(node));
            levels.emplace_back();
        } else if (node.isSymbol(u")") && levels.size() > 1) {
            Node g = std::move(openers.back());
            openers.pop_back();
            g.closeSpace = node.space;
            g.kids = std::move(levels.back());
            levels.pop_back();
            levels.back().push_back(std::move(g));
        } else {
            levels.back().push_back(std::move(node));
        }
    }
    while (levels.size() > 1) {
        Node g = std::move(openers.back());
        openers.pop_back();
        g.closed = false;
        g.kids = std::move(levels.back());
        levels.pop_back();
        levels.back().push_back(std::move(g));
    }
    out = std::move(levels.front());
    return true;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Whether two pieces written side by side would read as one token.
bool needsSeparator(QChar last, QChar first)
{
    static const QString operatorChars = QStringLiteral("-+*/|<>=!:%&~^");
    return (isWordChar(last) && isWordChar(first)) ||
           (operatorChars.contains(last) && operatorChars.contains(first)) ||
           (last == first && (last == u'\'' || last == u'"' || last == u'`')) ||
           (last == u'?' && first.isDigit());
}

void append(QString &out, const QString &space, const QString &text)
{
    if (!out.isEmpty()) {
        if (!space.isEmpty())
            out += space;
        else if (!text.isEmpty() && needsSeparator(out.back(), text.front()))
            out += u' ';
    }
    out += text;
}

// Oracle's "name" is always a name; SQLite would take one that names no column for a string
// literal ("no field" in a search would then match nothing instead of failing). Backquotes are
// names only.
QString tokenText(const SqlToken &tok)
{
    if (tok.kind != SqlToken::QuotedName || !tok.terminated)
        return tok.text;
    return u'`' + unquoteSql(tok).replace(u'`', QStringLiteral("``")) + u'`';
}

void writeSeq(const Seq &seq, QString &out)
{
    for (const Node &n : seq) {
        append(out, n.space, n.group ? QStringLiteral("(") : tokenText(n.tok));
        if (n.group) {
            writeSeq(n.kids, out);
            if (n.closed)
                append(out, n.closeSpace, QStringLiteral(")"));
        }
    }
}

QString written(const Seq &seq)
{
    QString out;
    writeSeq(seq, out);
    return out;
}

// Words that end or join expressions: never a function name, never an operand.
bool isKeyword(const Node &n)
{
    static const QSet<QString> keywords = {
        QStringLiteral("ALL"),      QStringLiteral("AND"),       QStringLiteral("ANY"),
        QStringLiteral("AS"),       QStringLiteral("BETWEEN"),   QStringLiteral("BY"),
        QStringLiteral("CASE"),     QStringLiteral("CONNECT"),   QStringLiteral("CROSS"),
        QStringLiteral("DISTINCT"), QStringLiteral("ELSE"),      QStringLiteral("END"),
        QStringLiteral("ESCAPE"),   QStringLiteral("EXCEPT"),    QStringLiteral("EXISTS"),
        QStringLiteral("FOR"),      QStringLiteral("FROM"),      QStringLiteral("FULL"),
        QStringLiteral("GROUP"),    QStringLiteral("HAVING"),    QStringLiteral("IN"),
        QStringLiteral("INNER"),    QStringLiteral("INTERSECT"), QStringLiteral("INTO"),
        QStringLiteral("IS"),       QStringLiteral("JOIN"),      QStringLiteral("LEFT"),
        QStringLiteral("LIKE"),     QStringLiteral("LIMIT"),     QStringLiteral("MINUS"),
        QStringLiteral("NOT"),      QStringLiteral("ON"),        QStringLiteral("OR"),
        QStringLiteral("ORDER"),    QStringLiteral("OUTER"),     QStringLiteral("RETURNING"),
        QStringLiteral("RIGHT"),    QStringLiteral("SELECT"),    QStringLiteral("SET"),
        QStringLiteral("SOME"),     QStringLiteral("START"),     QStringLiteral("THEN"),
        QStringLiteral("UNION"),    QStringLiteral("USING"),     QStringLiteral("VALUES"),
        QStringLiteral("WHEN"),     QStringLiteral("WHERE"),
    };
    return !n.group && n.tok.kind == SqlToken::Word && keywords.contains(n.tok.text.toUpper());
}

// ---- operands: the rewrites of || and LIKE take the expressions on either side ------------

int size(const Seq &seq)
{
    return int(seq.size());
}

// Index of the CASE (backward from an END) or END (forward from a CASE) that pairs with seq[i].
int matchCase(const Seq &seq, int i, int step)
{
    int depth = 0;
    for (int j = i; j >= 0 && j < size(seq); j += step) {
        if (seq[j].isWord(u"CASE"))
            depth += step;
        else if (seq[j].isWord(u"END"))
            depth -= step;
        if (depth == 0)
            return j;
    }
    return -1;
}

bool isDot(const Seq &seq, int i)
{
    return i >= 0 && i < size(seq) && seq[i].isSymbol(u".");
}

// End of the primary (name, literal, call, group, CASE ... END) that starts at i; i if none.
int primaryEnd(const Seq &seq, int i)
{
    if (i >= size(seq))
        return i;
    const Node &n = seq[i];
    if (n.group)
        return i + 1;
    switch (n.tok.kind) {
    case SqlToken::String:
    case SqlToken::Number:
    case SqlToken::Mark:
    case SqlToken::Bind:
        return i + 1;
    case SqlToken::Word:
        if (n.isWord(u"CASE")) {
            const int end = matchCase(seq, i, 1);
            return end < 0 ? i : end + 1;
        }
        if (isKeyword(n))
            return i;
        [[fallthrough]];
    case SqlToken::QuotedName: {
        int j = i;
        while (isDot(seq, j + 1) && j + 2 < size(seq) &&
               (seq[j + 2].isName() || seq[j + 2].isSymbol(u"*")))
            j += 2;
        if (j + 1 < size(seq) && seq[j + 1].group)
            ++j;
        return j + 1;
    }
    default:
        return i;
    }
}

// Start of the primary that ends just before end; end if none.
int primaryStart(const Seq &seq, int end)
{
    if (end <= 0)
        return end;
    int s = end - 1;
    const Node &n = seq[s];
    if (n.isWord(u"END")) {
        const int start = matchCase(seq, s, -1);
        return start < 0 ? end : start;
    }
    if (n.group) {
        if (s == 0 || !seq[s - 1].isName() || isKeyword(seq[s - 1]))
            return s;
        --s;
    } else if (n.tok.kind == SqlToken::String || n.tok.kind == SqlToken::Number ||
               n.tok.kind == SqlToken::Mark || n.tok.kind == SqlToken::Bind) {
        return s;
    } else if (!(n.isName() || (n.isSymbol(u"*") && isDot(seq, s - 1))) || isKeyword(n)) {
        return end;
    }
    while (s >= 2 && isDot(seq, s - 1) && seq[s - 2].isName())
        s -= 2;
    return s;
}

bool isSign(const Node &n)
{
    return n.isSymbol(u"+") || n.isSymbol(u"-");
}

bool isArithmetic(const Node &n, bool withConcat)
{
    return isSign(n) || n.isSymbol(u"*") || n.isSymbol(u"/") || (withConcat && n.isSymbol(u"||"));
}

// End of the arithmetic expression that starts at begin; begin if there is none.
int operandEnd(const Seq &seq, int begin, bool withConcat)
{
    int last = begin;
    int e = begin;
    for (;;) {
        int p = e;
        while (p < size(seq) && isSign(seq[p]))
            ++p;
        const int pe = primaryEnd(seq, p);
        if (pe == p)
            return last;
        last = pe;
        if (pe >= size(seq) || !isArithmetic(seq[pe], withConcat))
            return last;
        e = pe + 1;
    }
}

// Start of the arithmetic expression that ends just before end; end if there is none.
int operandStart(const Seq &seq, int end, bool withConcat)
{
    int s = primaryStart(seq, end);
    if (s == end)
        return end;
    while (s > 0 && isArithmetic(seq[s - 1], withConcat)) {
        const int before = primaryStart(seq, s - 1);
        if (before < s - 1)
            s = before;
        else if (isSign(seq[s - 1]))
            --s;
        else
            break;
    }
    return s;
}

// name(arg, arg, ...) as two nodes, the arguments taken from seq.
Seq call(const QString &name, Seq &seq, const std::vector<std::pair<int, int>> &args,
         const QString &space)
{
    Seq kids;
    for (const auto &[from, to] : args) {
        if (!kids.empty())
            kids.push_back([] {
                Node comma;
                comma.tok = {SqlToken::Symbol, QStringLiteral(",")};
                return comma;
            }());
        const size_t first = kids.size();
        kids.insert(kids.end(), std::make_move_iterator(seq.begin() + from),
                    std::make_move_iterator(seq.begin() + to));
        kids[first].space = first == 0 ? QString() : QStringLiteral(" ");
    }
    return {word(name, space), group(std::move(kids))};
}

void replace(Seq &seq, int from, int to, Seq with)
{
    seq.erase(seq.begin() + from, seq.begin() + to);
    seq.insert(seq.begin() + from, std::make_move_iterator(with.begin()),
               std::make_move_iterator(with.end()));
}

// Replaces runs of a sequence while the pass still reads it, writing the result into a new
// sequence: a statement with thousands of rewrites costs no more than its length. The pass
// reads seq as it was; a run may take in runs replaced before it (CASE ... END around them).
class Splicer
{
public:
    explicit Splicer(Seq &seq) : m_seq(seq) { m_out.reserve(seq.size()); }

    // seq[from, to) becomes call(name, args), args given as indices of seq; only the first
    // may start before the end of an earlier run.
    void replaceByCall(int from, int to, const QString &name, std::vector<std::pair<int, int>> args,
                       const QString &space, const QString &prefix = QString())
    {
        Seq range;
        int removed = 0; // nodes the earlier runs inside this one took away
        if (from < m_copied) {
            while (!m_done.empty() && m_done.back().from >= from) {
                removed += m_done.back().removed;
                m_done.pop_back();
            }
            const auto at = m_out.end() - (m_copied - from - removed);
            range.assign(std::make_move_iterator(at), std::make_move_iterator(m_out.end()));
            m_out.erase(at, m_out.end());
        } else {
            copyUpTo(from);
        }
        for (int i = std::max(from, m_copied); i < to; ++i)
            range.push_back(take(m_seq[i]));
        const int shift = from + removed;
        for (auto &[a, b] : args) {
            a = a == from ? 0 : a - shift;
            b -= shift;
        }
        Seq with = call(name, range, args, prefix.isEmpty() ? space : QStringLiteral(" "));
        if (!prefix.isEmpty())
            with.insert(with.begin(), word(prefix, space));
        m_done.push_back({from, (to - from) - int(with.size())});
        m_out.insert(m_out.end(), std::make_move_iterator(with.begin()),
                     std::make_move_iterator(with.end()));
        m_copied = to;
    }

    void finish()
    {
        if (m_done.empty())
            return;
        copyUpTo(size(m_seq));
        m_seq = std::move(m_out);
    }

private:
    struct Run
    {
        int from;
        int removed;
    };

    // The node for the output; the pass goes on reading its token, never its children.
    static Node take(Node &n)
    {
        Node copy;
        copy.tok = n.tok;
        copy.space = n.space;
        copy.group = n.group;
        copy.closed = n.closed;
        copy.closeSpace = n.closeSpace;
        copy.kids = std::move(n.kids);
        return copy;
    }

    void copyUpTo(int end)
    {
        for (; m_copied < end; ++m_copied)
            m_out.push_back(take(m_seq[m_copied]));
    }

    Seq &m_seq;
    Seq m_out;
    int m_copied = 0; // seq[0, m_copied) is in m_out
    std::vector<Run> m_done;
};

// a || b || c -> ORA_CONCAT(a, b, c): NULL counts as empty text, and empty text is NULL.
void rewriteConcat(Seq &seq)
{
    Splicer splicer(seq);
    for (int i = 0; i < size(seq); ++i) {
        if (!seq[i].isSymbol(u"||"))
            continue;
        const int start = operandStart(seq, i, false);
        if (start == i)
            continue;
        std::vector<std::pair<int, int>> args{{start, i}};
        int k = i;
        while (k < size(seq) && seq[k].isSymbol(u"||")) {
            const int e = operandEnd(seq, k + 1, false);
            if (e == k + 1)
                break;
            args.emplace_back(k + 1, e);
            k = e;
        }
        if (k < size(seq) && seq[k].isSymbol(u"||")) {
            i = k; // a dangling ||: leave it for SQLite to reject
            continue;
        }
        splicer.replaceByCall(start, k, QStringLiteral("ORA_CONCAT"), std::move(args),
                              seq[start].space);
        i = k - 1;
    }
    splicer.finish();
}

// a [NOT] LIKE b [ESCAPE c] -> [NOT] ORA_LIKE(a, b[, c]): case-sensitive, whatever the
// connection's own LIKE does.
void rewriteLike(Seq &seq)
{
    Splicer splicer(seq);
    for (int i = 0; i < size(seq); ++i) {
        if (!seq[i].isWord(u"LIKE"))
            continue;
        const bool negated = i > 0 && seq[i - 1].isWord(u"NOT");
        const int leftEnd = negated ? i - 1 : i;
        const int start = operandStart(seq, leftEnd, true);
        const int rightEnd = operandEnd(seq, i + 1, true);
        if (start == leftEnd || rightEnd == i + 1)
            continue;
        std::vector<std::pair<int, int>> args{{start, leftEnd}, {i + 1, rightEnd}};
        int end = rightEnd;
        if (end < size(seq) && seq[end].isWord(u"ESCAPE")) {
            const int escapeEnd = operandEnd(seq, end + 1, true);
            if (escapeEnd > end + 1) {
                args.emplace_back(end + 1, escapeEnd);
                end = escapeEnd;
            }
        }
        splicer.replaceByCall(start, end, QStringLiteral("ORA_LIKE"), std::move(args),
                              seq[start].space, negated ? QStringLiteral("NOT") : QString());
        i = end - 1;
    }
    splicer.finish();
}

// ---- names and built-ins -----------------------------------------------------------------

bool isSchema(const Node &n)
{
    static const QStringList schemas = {QStringLiteral("QUELA"), QStringLiteral("QUELA_PCP"),
                                        QStringLiteral("QUELA_MAT"), QStringLiteral("QUELA_VEN"),
                                        QStringLiteral("QUELA_FIS")};
    return !n.group && n.tok.kind == SqlToken::Word &&
           schemas.contains(n.tok.text, Qt::CaseInsensitive);
}

QString namePart(const Node &n)
{
    return n.tok.kind == SqlToken::QuotedName ? unquoteSql(n.tok) : n.tok.text.toUpper();
}

Node nameNode(const QString &name, const QString &space)
{
    bool plain = !name.isEmpty() && name.front().isLetter();
    for (QChar c : name)
        plain = plain && isWordChar(c);
    Node n = word(name, space);
    if (!plain)
        n.tok = {SqlToken::QuotedName,
                 u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'};
    return n;
}

const QHash<QString, QString> &renamedFunctions()
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("AVG"), QStringLiteral("ORA_AVG")},
        {QStringLiteral("DECODE"), QStringLiteral("ORA_DECODE")},
        {QStringLiteral("LOWER"), QStringLiteral("ORA_LOWER")},
        {QStringLiteral("NVL"), QStringLiteral("IFNULL")},
        {QStringLiteral("ROUND"), QStringLiteral("ORA_ROUND")},
        {QStringLiteral("SUBSTR"), QStringLiteral("ORA_SUBSTR")},
        {QStringLiteral("SUM"), QStringLiteral("ORA_SUM")},
        {QStringLiteral("TRUNC"), QStringLiteral("ORA_TRUNC")},
        {QStringLiteral("UPPER"), QStringLiteral("ORA_UPPER")},
    };
    return names;
}

// FROM DUAL goes; where an alias or a join follows, DUAL becomes a one-row subquery.
void rewriteDual(Seq &seq, int from)
{
    const int next = from + 2;
    if (next >= size(seq) || isKeyword(seq[next]) ||
        (seq[next].tok.kind == SqlToken::Symbol && !seq[next].group && !seq[next].isSymbol(u","))) {
        seq.erase(seq.begin() + from, seq.begin() + next);
        return;
    }
    Seq dual = {word(QStringLiteral("SELECT"), {}), word(QStringLiteral("'X'")),
                word(QStringLiteral("DUMMY"))};
    dual[1].tok.kind = SqlToken::String;
    seq[from + 1] = group(std::move(dual), QStringLiteral(" "));
}

// Folds unquoted names to upper case, joins schema-qualified names, and maps Oracle's built-ins.
// callAtStart: seq is a procedure call of its own inside a block.
void rewriteNames(Seq &seq, bool callAtStart)
{
    for (int i = 0; i < size(seq); ++i) {
        Node &n = seq[i];
        if (n.tok.kind == SqlToken::String && n.tok.text == QLatin1String("''")) {
            n = word(QStringLiteral("NULL"), n.space); // Oracle has no empty text
            continue;
        }
        if (n.group || n.tok.kind != SqlToken::Word)
            continue;
        n.tok.text = n.tok.text.toUpper();
        if (isDot(seq, i - 1)) // a name after "name".
            continue;
        int last = i;
        while (isDot(seq, last + 1) && last + 2 < size(seq) && seq[last + 2].isName())
            last += 2;
        const bool called = last + 1 < size(seq) && seq[last + 1].group;
        if (last > i && isSchema(n)) {
            const int parts = (last - i) / 2 + 1;
            QStringList names;
            for (int j = i; j <= last; j += 2)
                names << namePart(seq[j]);
            const bool routine = parts >= 3 || called || (callAtStart && i == 0);
            Seq joined{nameNode(names.join(QStringLiteral("__")), n.space)};
            if (routine && !called)
                joined.push_back(group({}));
            replace(seq, i, last + 1, std::move(joined));
            continue;
        }
        if (last > i) { // a dotted name outside the host's schemas: its parts fold one by one
            if (callAtStart && i == 0 && !called)
                seq.insert(seq.begin() + last + 1, group({}));
            continue;
        }
        const QString &name = n.tok.text;
        if (called) {
            if (const auto it = renamedFunctions().constFind(name); it != renamedFunctions().cend())
                n.tok.text = *it;
            else if (name == QLatin1String("TABLE") && size(seq[i + 1].kids) == 2 &&
                     seq[i + 1].kids[0].tok.kind == SqlToken::Word && seq[i + 1].kids[1].group)
                replace(seq, i, i + 2,
                        {nameNode(seq[i + 1].kids[0].tok.text, n.space), seq[i + 1].kids[1]});
        } else if (name == QLatin1String("SYSDATE") || name == QLatin1String("USER") ||
                   (callAtStart && i == 0)) {
            seq.insert(seq.begin() + i + 1, group({}));
        } else if (name == QLatin1String("FROM") && i + 1 < size(seq) &&
                   seq[i + 1].isWord(u"DUAL") && !isDot(seq, i + 2)) {
            rewriteDual(seq, i);
            --i;
        }
    }
}

void rewrite(Seq &seq, bool callAtStart = false)
{
    for (Node &n : seq) {
        if (n.group)
            rewrite(n.kids);
    }
    rewriteNames(seq, callAtStart);
    rewriteConcat(seq);
    rewriteLike(seq);
}

// ---- statements --------------------------------------------------------------------------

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

// Whether seq[from, to), rewritten, is a date: SYSDATE or TRUNC(SYSDATE[, fmt]), maybe plus or
// minus a number of days.
bool isDateExpression(const Seq &seq, int from, int to)
{
    auto isSysdate = [](const Seq &s, int i) {
        return i + 1 < size(s) && s[i].isWord(u"SYSDATE") && s[i + 1].group &&
               s[i + 1].kids.empty();
    };
    int end = from;
    if (isSysdate(seq, from))
        end = from + 2;
    else if (from + 1 < to && seq[from].isWord(u"ORA_TRUNC") && seq[from + 1].group &&
             isSysdate(seq[from + 1].kids, 0) &&
             (size(seq[from + 1].kids) == 2 || seq[from + 1].kids[2].isSymbol(u",")))
        end = from + 2;
    else
        return false;
    if (end == to)
        return true;
    const SqlToken::Kind k = end + 1 < to ? seq[end + 1].tok.kind : SqlToken::Space;
    return end + 2 == to && isSign(seq[end]) && !seq[end + 1].group &&
           (k == SqlToken::Number || k == SqlToken::Bind || k == SqlToken::Mark);
}

// A date expression in the select list goes through ORA_DATE, whose column is declared DATE, so
// that the query layer sees a date field and not a number.
void typeDateColumns(Seq &stmt)
{
    int from = 1;
    if (from < size(stmt) && (stmt[from].isWord(u"DISTINCT") || stmt[from].isWord(u"ALL")))
        ++from;
    int end = from;
    while (end < size(stmt) && !stmt[end].isWord(u"FROM"))
        ++end;
    Seq out(std::make_move_iterator(stmt.begin()), std::make_move_iterator(stmt.begin() + from));
    for (int a = from; a < end;) {
        int b = a;
        while (b < end && !stmt[b].isSymbol(u","))
            ++b;
        int e = b;
        QString alias;
        if (b - a >= 2 && stmt[b - 1].isName() && !isKeyword(stmt[b - 1]) && !isDot(stmt, b - 2)) {
            e = b - 1;
            if (e - a >= 2 && stmt[e - 1].isWord(u"AS"))
                --e;
        } else if (b - a == 2 && stmt[a].isWord(u"SYSDATE")) {
            alias = QStringLiteral("SYSDATE");
        }
        if ((e < b || !alias.isEmpty()) && isDateExpression(stmt, a, e)) {
            const QString space = stmt[a].space;
            stmt[a].space.clear();
            Seq expr(std::make_move_iterator(stmt.begin() + a),
                     std::make_move_iterator(stmt.begin() + e));
            Seq select{word(QStringLiteral("SELECT"), {}), word(QStringLiteral("VALUE")),
                       word(QStringLiteral("FROM")), word(QStringLiteral("ORA_DATE")),
                       group(std::move(expr))};
            out.push_back(group(std::move(select), space));
            if (!alias.isEmpty())
                out.push_back(word(alias));
            a = e;
        }
        out.insert(out.end(), std::make_move_iterator(stmt.begin() + a),
                   std::make_move_iterator(stmt.begin() + std::min(b + 1, end)));
        a = b + 1;
    }
    out.insert(out.end(), std::make_move_iterator(stmt.begin() + end),
               std::make_move_iterator(stmt.end()));
    stmt = std::move(out);
}

void translatePlain(Seq stmt, std::vector<QString> &out)
{
    if (stmt.empty() || translateSetRole(stmt, out))
        return;
    rewrite(stmt);
    if (stmt[0].isWord(u"SELECT"))
        typeDateColumns(stmt);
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

std::vector<std::string> translateUncached(const QString &oracleSql)
{
    Seq all;
    std::vector<QString> statements;
    if (parse(tokenizeSql(oracleSql), all))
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

QMutex &cacheMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, std::vector<std::string>> &translationCache()
{
    static QHash<QString, std::vector<std::string>> translations;
    return translations;
}

} // namespace

// SQLite stops reading at a NUL: the part after it would be dropped unseen, past the check
// that a text holds one statement only. Inside a literal SQLite rejects the cut literal itself.
void refuseStrayNul(const QString &oracleSql)
{
    if (!oracleSql.contains(QChar(0)))
        return;
    qsizetype offset = 0;
    for (const SqlToken &tok : tokenizeSql(oracleSql)) {
        const qsizetype at = tok.text.indexOf(QChar(0));
        if (at >= 0 && tok.kind != SqlToken::String && tok.kind != SqlToken::QuotedName)
            throw db::DatabaseError(
                QStringLiteral("The statement holds a NUL character outside a quoted text, at "
                               "position %1; it was not run.")
                    .arg(offset + at + 1));
        offset += tok.text.size();
    }
}

std::vector<std::string> translate(const QString &oracleSql)
{
    refuseStrayNul(oracleSql);
    QMutex &mutex = cacheMutex();
    QHash<QString, std::vector<std::string>> &cache = translationCache();
    {
        QMutexLocker lock(&mutex);
        if (const auto it = cache.constFind(oracleSql); it != cache.cend())
            return *it;
    }
    std::vector<std::string> result;
    try {
        result = translateUncached(oracleSql);
    } catch (const std::exception &) {
        result = {oracleSql.toStdString()}; // SQLite's own error will tell
    }
    if (oracleSql.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive))
        return result; // a role's password stays only as long as the caller keeps the text
    QMutexLocker lock(&mutex);
    if (cache.size() >= kCacheLimit)
        cache.clear(); // texts with literals in them could otherwise grow it without end
    cache.insert(oracleSql, result);
    return result;
}

bool translationCached(const QString &oracleSql)
{
    QMutexLocker lock(&cacheMutex());
    return translationCache().contains(oracleSql);
}

void installDialect(sqlite3 *db)
{
    installOracleFunctions(db);
    installDateColumn(db);
    installHostObjects(db);
}

bool uninstallDialect(sqlite3 *db)
{
    const bool hostObjects = uninstallHostObjects(db);
    const bool dateColumn = uninstallDateColumn(db);
    return uninstallOracleFunctions(db) && hostObjects && dateColumn;
}

bool callsRoutines(const QString &oracleSql)
{
    // Only the first two words count; the text may be long.
    const std::vector<SqlToken> tokens = tokenizeSql(QStringView(oracleSql).left(256));
    std::vector<const SqlToken *> words;
    for (const SqlToken &tok : tokens) {
        if (tok.kind != SqlToken::Space && tok.kind != SqlToken::Comment)
            words.push_back(&tok);
        if (words.size() == 2)
            break;
    }
    if (words.empty())
        return false;
    if (words[0]->is(u"DECLARE"))
        return true;
    if (!words[0]->is(u"BEGIN") || words.size() < 2)
        return false;
    const SqlToken &next = *words[1];
    return !(next.is(u";") || next.is(u"TRANSACTION") || next.is(u"DEFERRED") ||
             next.is(u"IMMEDIATE") || next.is(u"EXCLUSIVE"));
}

db::Dialect oracleDialect()
{
    return {translate, installDialect, uninstallDialect, callsRoutines};
}

} // namespace hostdb
