#include "SqlRewrites.h"

#include <QHash>
#include <QStringList>

namespace hostdb {

namespace {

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

const QHash<QString, QString> &renamedFunctions()
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("ADD_MONTHS"), QStringLiteral("ORA_ADD_MONTHS")},
        {QStringLiteral("AVG"), QStringLiteral("ORA_AVG")},
        {QStringLiteral("DECODE"), QStringLiteral("ORA_DECODE")},
        {QStringLiteral("GREATEST"), QStringLiteral("ORA_GREATEST")},
        {QStringLiteral("LEAST"), QStringLiteral("ORA_LEAST")},
        {QStringLiteral("LAST_DAY"), QStringLiteral("ORA_LAST_DAY")},
        {QStringLiteral("LOWER"), QStringLiteral("ORA_LOWER")},
        {QStringLiteral("NVL"), QStringLiteral("IFNULL")},
        {QStringLiteral("ROUND"), QStringLiteral("ORA_ROUND")},
        {QStringLiteral("SUBSTR"), QStringLiteral("ORA_SUBSTR")},
        {QStringLiteral("SUM"), QStringLiteral("ORA_SUM")},
        {QStringLiteral("TO_DATE"), QStringLiteral("ORA_TEXT_DATE")},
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

} // namespace

QString namePart(const Node &n)
{
    return n.tok.kind == SqlToken::QuotedName ? unquoteSql(n.tok) : n.tok.text.toUpper();
}

void rewrite(Seq &seq, bool callAtStart)
{
    for (Node &n : seq) {
        if (n.group)
            rewrite(n.kids);
    }
    rewriteNames(seq, callAtStart);
    rewriteConcat(seq);
    rewriteLike(seq);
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

} // namespace hostdb
