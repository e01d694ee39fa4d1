/*
 * Folds a flat token list into a tree in which a parenthesised part is one node, prints such a
 * tree as text again, and finds where operands begin and end. parse() builds the tree, rewrites
 * address its node lists by index, and written() prints them with the blanks that parse() kept.
 * The operand functions extend the primary ones over operators, and those rely on matchCase() and
 * isDot(). call() moves nodes out of a list, so its result belongs back in that list through
 * replace() over the same span.
 */
#include "SqlTree.h"

#include <QSet>

namespace hostdb {

namespace {

constexpr int kMaxDepth = 200; // nested parentheses

QString spaceOf(const QString &skipped)
{
    if (skipped.isEmpty())
        return {};
    // Only the last line break counts, so empty lines vanish and just the indentation of the next
    // token's line survives.
    const qsizetype lineBreak = skipped.lastIndexOf(u'\n');
    return lineBreak < 0 ? QStringLiteral(" ") : u'\n' + skipped.mid(lineBreak + 1); // indentation
}

// Whether two pieces written side by side would read as one token.
bool needsSeparator(QChar last, QChar first)
{
    // Two minus signs would start a comment, slash and star a block comment, and 'a' beside 'b'
    // would read as one literal holding a quote. A ? before a digit would become a numbered mark.
    static const QString operatorChars = QStringLiteral("-+*/|<>=!:%&~^");
    return (isWordChar(last) && isWordChar(first)) ||
           (operatorChars.contains(last) && operatorChars.contains(first)) ||
           (last == first && (last == u'\'' || last == u'"' || last == u'`')) ||
           (last == u'?' && first.isDigit());
}

void append(QString &out, const QString &space, const QString &text)
{
    // The first piece loses its space. A later one without space still gets a blank where it would
    // merge with the text before it.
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
    // A backquote inside the name is doubled: "a`b" becomes `a``b`.
    return u'`' + unquoteSql(tok).replace(u'`', QStringLiteral("``")) + u'`';
}

void writeSeq(const Seq &seq, QString &out)
{
    for (const Node &n : seq) {
        append(out, n.space, n.group ? QStringLiteral("(") : tokenText(n.tok));
        if (n.group) {
            writeSeq(n.kids, out);
            // An unclosed group gets no closing parenthesis, so unbalanced input stays unbalanced
            // in the output.
            if (n.closed)
                append(out, n.closeSpace, QStringLiteral(")"));
        }
    }
}

} // namespace

Node word(const QString &text, const QString &space)
{
    Node n;
    n.tok = {SqlToken::Word, text};
    n.space = space;
    return n;
}

Node group(Seq kids, const QString &space)
{
    Node n;
    n.tok = {SqlToken::Symbol, QStringLiteral("(")};
    n.group = true;
    n.space = space;
    n.kids = std::move(kids);
    return n;
}

bool parse(const std::vector<SqlToken> &tokens, Seq &out)
{
    // levels holds the open node lists, outermost first, and openers the "(" node of each list but
    // the first. Between tokens levels is therefore one longer than openers.
    std::vector<Seq> levels(1);
    std::vector<Node> openers;
    QString skipped;
    for (const SqlToken &tok : tokens) {
        if (tok.kind == SqlToken::Space || tok.kind == SqlToken::Comment) {
            // A comment counts as one blank, so the words on both sides stay apart.
            skipped += tok.kind == SqlToken::Space ? tok.text : QStringLiteral(" ");
            continue;
        }
        Node node;
        node.tok = tok;
        node.space = spaceOf(skipped);
        skipped.clear();
        if (node.isSymbol(u"(")) {
            // levels counts the outermost list too: 200 nested parentheses pass and the 201st
            // fails, with out left untouched. The limit also bounds the recursion in writeSeq().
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
            // A ")" with no group open lands here too, as a plain symbol.
            levels.back().push_back(std::move(node));
        }
    }
    // Groups still open at the end of the input are folded from the innermost outward, so each
    // becomes a kid of the one around it.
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

QString written(const Seq &seq)
{
    QString out;
    writeSeq(seq, out);
    return out;
}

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
    // step is also the sign, so depth rises at the starting word and falls at its partner in both
    // directions. In CASE a CASE b END END, forward from 0, depth runs 1 1 2 2 1 0 and the result
    // is 5. A seq[i] that is neither word gives i at once.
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
        // For s.f(x) this steps from s to f, and the group behind it is then taken as the
        // arguments, so the end is 4.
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
        // A group after a keyword stands alone: in IN (1, 2) the primary is the group, while in
        // f(1, 2) it starts at f.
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
    // last moves only after a whole primary, so a trailing operator stays outside. For a + - b * c
    // the minus before b is skipped and the end is 6; for a + followed by a comma it is 1.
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
        // An operator with a primary before it is binary, and the operand grows over both. Without
        // one, a sign is unary and is taken alone: x = - b gives 2, the index of the minus.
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
        // The nodes are moved, so the ranges must not overlap, and seq keeps emptied nodes there
        // until replace() erases them. Each range needs at least one node, because its first one
        // gets a new space below.
        kids.insert(kids.end(), std::make_move_iterator(seq.begin() + from),
                    std::make_move_iterator(seq.begin() + to));
        kids[first].space = first == 0 ? QString() : QStringLiteral(" ");
    }
    return {word(name, space), group(std::move(kids))};
}

void replace(Seq &seq, int from, int to, Seq with)
{
    // Indexes from to onward shift by the size of with minus (to - from): a || b turned into a
    // name and its group shortens the list by one. With from equal to to, nodes are only inserted.
    seq.erase(seq.begin() + from, seq.begin() + to);
    seq.insert(seq.begin() + from, std::make_move_iterator(with.begin()),
               std::make_move_iterator(with.end()));
}

} // namespace hostdb
