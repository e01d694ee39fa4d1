/*
 * Works out which expressions of a parsed statement are dates, numbers or text, and inserts the
 * conversions that make SQLite treat them as Oracle would. applyTypes sends a SELECT through
 * applyQuery and applyPart, and other statements through convertRange; both ways ask typeOf, which
 * looks up columns in a Scope built from the statement's tables. An Unknown type leads to no
 * conversion. Wrapping changes the length of a node sequence, so the code works from the back,
 * passes ends by reference or rebuilds the sequence to keep its positions valid.
 */
#include "ExpressionTypes.h"

#include "DateColumn.h"
#include "HostSchema.h"
#include "SqlRewrites.h"

#include <QHash>
#include <QSet>

namespace hostdb {

namespace {

struct Column
{
    QString name;
    SqlType type;
};
using Columns = std::vector<Column>;

// A table or subquery in a FROM clause, under the name the statement reads it by.
struct Source
{
    QString alias;
    Columns columns;
};

// The sources one query level sees; a correlated subquery sees its outer levels' too.
struct Scope
{
    std::vector<Source> sources;
    // Not owned: the outer scope lives on the stack of a caller that is still running.
    const Scope *outer = nullptr;
};

// One SELECT of a query, between set operators: the select list runs from listBegin to from,
// the FROM clause from there to fromEnd.
struct Part
{
    // Ranges are half-open. For SELECT A FROM T WHERE ... begin is 0, listBegin 1, from 2 and
    // fromEnd 4. A listBegin equal to begin marks a part that does not start with SELECT.
    int begin;
    int end;
    int listBegin;
    int from;
    int fromEnd;
};

using Range = std::pair<int, int>;

// Matches by substring and in this order, so VARCHAR2(20) is Text through CHAR and NUMBER(10,2) a
// Number through NUM; the first hit decides.
SqlType declaredType(const QString &declaration)
{
    const QString d = declaration.toUpper();
    if (d.contains(QLatin1String("DATE")))
        return SqlType::Date;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB")))
        return SqlType::Text;
    if (d.contains(QLatin1String("NUM")) || d.contains(QLatin1String("INT")))
        return SqlType::Number;
    return SqlType::Unknown;
}

Columns tableColumns(const QString &table)
{
    // Lets a select item that typeItem has already wrapped still be typed as a date: its subquery
    // reads VALUE from ORA_DATE.
    if (table == QLatin1String(kDateColumnModule))
        return {{QStringLiteral("VALUE"), SqlType::Date}};
    Columns columns;
    for (const auto &[name, declaration] : hostTableColumns(table))
        columns.push_back({name, declaredType(declaration)});
    return columns;
}

// Searches from the innermost query level outwards, and within a level in FROM order; the first
// column of that name wins, as a nearer name hides an outer one.
SqlType columnType(const Scope *scope, const QString &qualifier, const QString &name)
{
    for (const Scope *s = scope; s; s = s->outer) {
        for (const Source &source : s->sources) {
            if (!qualifier.isEmpty() && source.alias != qualifier)
                continue;
            for (const Column &c : source.columns) {
                if (c.name == name)
                    return c.type;
            }
            if (!qualifier.isEmpty())
                return SqlType::Unknown;
        }
    }
    return SqlType::Unknown;
}

bool isQuery(const Node &n)
{
    return n.group && !n.kids.empty() && n.kids[0].isWord(u"SELECT");
}

// The comma-separated pieces of a call's arguments or a list.
std::vector<Range> arguments(const Seq &kids)
{
    // Commas inside nested parentheses belong to a child group and are not seen here. Empty kids
    // give no piece, while two commas in a row give an empty one, which convertArguments skips by
    // its a < b test.
    std::vector<Range> out;
    int start = 0;
    for (int i = 0; i < size(kids); ++i) {
        if (kids[i].isSymbol(u",")) {
            out.emplace_back(start, i);
            start = i + 1;
        }
    }
    if (!kids.empty())
        out.emplace_back(start, size(kids));
    return out;
}

// name, alias.name or schema.table.name
bool isColumnRef(const Seq &seq, int from, int to)
{
    if (to - from < 1 || (to - from) % 2 == 0)
        return false;
    for (int i = from; i < to; ++i) {
        const bool wanted =
            (i - from) % 2 == 0 ? seq[i].isName() && !isKeyword(seq[i]) : seq[i].isSymbol(u".");
        if (!wanted)
            return false;
    }
    return true;
}

// End of a select list item's expression, before its alias; the alias, if any, in alias.
int expressionEnd(const Seq &seq, int from, int to, QString &alias)
{
    // A lone name is the expression itself, and a name after a dot is part of a column reference;
    // neither is an alias. For A + 1 AS D the result is 3 when from is 0, the position of AS, and
    // alias is D.
    if (to - from >= 2 && seq[to - 1].isName() && !isKeyword(seq[to - 1]) && !isDot(seq, to - 2)) {
        alias = namePart(seq[to - 1]);
        --to;
        if (to - from >= 2 && seq[to - 1].isWord(u"AS"))
            --to;
    }
    return to;
}

bool endsFrom(const Node &n)
{
    static const QSet<QString> words = {
        QStringLiteral("WHERE"),  QStringLiteral("GROUP"),     QStringLiteral("ORDER"),
        QStringLiteral("HAVING"), QStringLiteral("CONNECT"),   QStringLiteral("START"),
        QStringLiteral("UNION"),  QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),
        QStringLiteral("MINUS"),  QStringLiteral("LIMIT"),     QStringLiteral("FOR"),
        QStringLiteral("WINDOW"),
    };
    return !n.group && n.tok.kind == SqlToken::Word && words.contains(n.tok.text.toUpper());
}

bool isSetOperator(const Node &n)
{
    return n.isWord(u"UNION") || n.isWord(u"INTERSECT") || n.isWord(u"EXCEPT") ||
           n.isWord(u"MINUS");
}

std::vector<Part> parts(const Seq &q)
{
    std::vector<Part> out;
    int begin = 0;
    for (int i = 0; i <= size(q); ++i) {
        if (i < size(q) && !isSetOperator(q[i]))
            continue;
        // The three inner positions start at begin; for a part without SELECT they stay there,
        // which is the mark applyQuery and queryColumns test.
        Part p{begin, i, begin, begin, begin};
        if (begin < i && q[begin].isWord(u"SELECT")) {
            p.listBegin = begin + 1;
            if (p.listBegin < i &&
                (q[p.listBegin].isWord(u"DISTINCT") || q[p.listBegin].isWord(u"ALL") ||
                 q[p.listBegin].isWord(u"UNIQUE")))
                ++p.listBegin;
            p.from = p.listBegin;
            while (p.from < i && !q[p.from].isWord(u"FROM"))
                ++p.from;
            p.fromEnd = p.from;
            while (p.fromEnd < i && (p.fromEnd == p.from || !endsFrom(q[p.fromEnd])))
                ++p.fromEnd;
        }
        out.push_back(p);
        begin = i + 1;
        // Steps over the ALL of UNION ALL, so the next part begins at its SELECT.
        if (begin < size(q) && q[begin].isWord(u"ALL"))
            ++begin;
    }
    return out;
}

Columns queryColumns(const Seq &q, const Scope *outer);
SqlType typeOf(const Seq &seq, int from, int to, const Scope *scope, int depth = 0);

// Collects the tables and subqueries of one FROM clause. A table is known by its own name until an
// alias replaces it; a subquery has just its alias. With no FROM the loop does not run, and
// columns are looked up in the outer levels.
Scope buildScope(const Seq &q, const Part &p, const Scope *outer)
{
    Scope scope;
    scope.outer = outer;
    int i = p.from + 1;
    while (i < p.fromEnd) {
        const Node &n = q[i];
        Source source;
        int next = i + 1;
        if (isQuery(n)) {
            // Typed against outer, not against the scope being built: a subquery in FROM does not
            // see its neighbours.
            source.columns = queryColumns(n.kids, outer);
        } else if (n.isName() && !isKeyword(n)) {
            source.alias = namePart(n);
            source.columns = tableColumns(source.alias);
            if (next < p.fromEnd && q[next].group) // a table function
                ++next;
        } else {
            ++i; // a join's words, its condition
            continue;
        }
        if (next < p.fromEnd && q[next].isWord(u"AS"))
            ++next;
        if (next < p.fromEnd && q[next].isName() && !isKeyword(q[next]))
            source.alias = namePart(q[next++]);
        scope.sources.push_back(std::move(source));
        i = next;
        // Skips to the next comma or JOIN, past the ON condition: in A JOIN B ON A.X = B.X the
        // names after ON are not taken for tables. Commas in a call's arguments are inside a group
        // and do not stop it.
        while (i < p.fromEnd && !q[i].isSymbol(u",") && !q[i].isWord(u"JOIN"))
            ++i;
        ++i;
    }
    return scope;
}

SqlType firstKnown(const Seq &kids, const std::vector<Range> &args, const std::vector<int> &which,
                   const Scope *scope)
{
    // A NULL or a bind variable has no type of its own, so the next candidate is tried:
    // IFNULL(NULL, HIREDATE) is a date if HIREDATE is one.
    for (int k : which) {
        if (k < 0 || k >= int(args.size()))
            break;
        const SqlType t = typeOf(kids, args[k].first, args[k].second, scope);
        if (t != SqlType::Unknown)
            return t;
    }
    return SqlType::Unknown;
}

// Names are matched as they stand in the tree: ORA_UPPER is listed, UPPER is not, so calls must
// carry their ORA_ names by the time types are worked out. A function in no list and no branch is
// Unknown.
SqlType functionType(const QString &name, const Seq &kids, const Scope *scope)
{
    static const QSet<QString> dates = {
        QStringLiteral("SYSDATE"),        QStringLiteral("TO_DATE"),
        QStringLiteral("ORA_ADD_MONTHS"), QStringLiteral("ORA_LAST_DAY"),
        QStringLiteral("NEXT_DAY"),       QStringLiteral("ORA_TEXT_DATE"),
    };
    static const QSet<QString> texts = {
        QStringLiteral("ORA_UPPER"),  QStringLiteral("ORA_LOWER"),     QStringLiteral("ORA_SUBSTR"),
        QStringLiteral("ORA_CONCAT"), QStringLiteral("ORA_DATE_TEXT"), QStringLiteral("TO_CHAR"),
        QStringLiteral("USER"),       QStringLiteral("TRIM"),          QStringLiteral("LTRIM"),
        QStringLiteral("RTRIM"),      QStringLiteral("REPLACE"),       QStringLiteral("LPAD"),
        QStringLiteral("RPAD"),
    };
    static const QSet<QString> numbers = {
        QStringLiteral("ORA_SUM"),         QStringLiteral("ORA_AVG"), QStringLiteral("COUNT"),
        QStringLiteral("LENGTH"),          QStringLiteral("INSTR"),   QStringLiteral("TO_NUMBER"),
        QStringLiteral("ORA_LIKE"),        QStringLiteral("ABS"),     QStringLiteral("MOD"),
        QStringLiteral("ORA_TEXT_NUMBER"),
    };
    // The type of one of their arguments.
    static const QSet<QString> likeTheirArguments = {
        QStringLiteral("IFNULL"),       QStringLiteral("COALESCE"),  QStringLiteral("NULLIF"),
        QStringLiteral("ORA_GREATEST"), QStringLiteral("ORA_LEAST"), QStringLiteral("MAX"),
        QStringLiteral("MIN"),
    };
    if (dates.contains(name))
        return SqlType::Date;
    if (texts.contains(name))
        return SqlType::Text;
    if (numbers.contains(name))
        return SqlType::Number;
    const std::vector<Range> args = arguments(kids);
    std::vector<int> which;
    if (name == QLatin1String("ORA_TRUNC") || name == QLatin1String("ORA_ROUND")) {
        return firstKnown(kids, args, {0}, scope) == SqlType::Date ? SqlType::Date
                                                                   : SqlType::Number;
    } else if (likeTheirArguments.contains(name)) {
        for (int k = 0; k < int(args.size()); ++k)
            which.push_back(k);
    } else if (name == QLatin1String("ORA_DECODE")) {
        // Its results, then the default: the first decides, as Oracle's first result does.
        for (int k = 2; k < int(args.size()); k += 2)
            which.push_back(k);
        // With six arguments (value, search, result, search, result, default) the loop picks 2 and
        // 4 and this adds 5. An odd count has no default.
        if (args.size() >= 4 && args.size() % 2 == 0)
            which.push_back(int(args.size()) - 1);
    } else if (name == QLatin1String("NVL2")) {
        which = {1, 2};
    }
    return firstKnown(kids, args, which, scope);
}

bool isWhenElseOrEnd(const Node &n)
{
    return n.isWord(u"WHEN") || n.isWord(u"ELSE") || n.isWord(u"END");
}

// CASE ... END in seq[from, to): the type of its first result that has one.
SqlType caseType(const Seq &seq, int from, int to, const Scope *scope, int depth)
{
    // Looks for the THEN and ELSE of this CASE; a nested CASE is jumped over whole, so its own
    // branches are not mistaken for results. In CASE WHEN A = 1 THEN NULL ELSE HIREDATE END the
    // NULL gives no type, and the ELSE decides.
    int j = from + 1;
    while (j < to - 1) {
        if (!seq[j].isWord(u"THEN") && !seq[j].isWord(u"ELSE")) {
            j = seq[j].isWord(u"CASE") ? matchCase(seq, j, 1) + 1 : j + 1;
            if (j <= 0)
                return SqlType::Unknown;
            continue;
        }
        const int start = j + 1;
        int k = start;
        while (k < to - 1 && !isWhenElseOrEnd(seq[k])) {
            k = seq[k].isWord(u"CASE") ? matchCase(seq, k, 1) + 1 : k + 1;
            if (k <= 0)
                return SqlType::Unknown;
        }
        const SqlType t = typeOf(seq, start, k, scope, depth + 1);
        if (t != SqlType::Unknown)
            return t;
        j = k;
    }
    return SqlType::Unknown;
}

// Types one operand, the nodes that primaryEnd has marked off. Order counts: CASE is caught before
// the tests on length, which would read its last nodes as a call or a qualified column.
SqlType primaryType(const Seq &seq, int from, int to, const Scope *scope, int depth)
{
    const Node &n = seq[from];
    if (n.group) {
        if (!isQuery(n))
            return typeOf(n.kids, 0, size(n.kids), scope, depth + 1);
        // The scope becomes the subquery's outer one, so correlated columns resolve. A scalar
        // subquery has the type of its first column.
        const Columns columns = queryColumns(n.kids, scope);
        return columns.empty() ? SqlType::Unknown : columns.front().type;
    }
    switch (n.tok.kind) {
    case SqlToken::String:
        return SqlType::Text;
    case SqlToken::Number:
        return SqlType::Number;
    case SqlToken::Mark:
    case SqlToken::Bind:
        return SqlType::Unknown;
    default:
        break;
    }
    if (n.isWord(u"CASE"))
        return caseType(seq, from, to, scope, depth);
    if (n.isWord(u"NULL"))
        return SqlType::Unknown;
    if (to - from >= 2 && seq[to - 1].group)
        return functionType(namePart(seq[to - 2]), seq[to - 1].kids, scope);
    if (to - from >= 3)
        return columnType(scope, namePart(seq[to - 3]), namePart(seq[to - 1]));
    return columnType(scope, {}, namePart(n));
}

// CASE ... END nests without parentheses, so without bound: past this depth an expression's type
// is left unknown rather than the stack spent.
constexpr int kMaxTypeDepth = 64;

// Oracle's rules for + and -: a date plus or minus days is a date, a date minus a date a number
// of days; anything multiplied or divided is a number.
SqlType typeOf(const Seq &seq, int from, int to, const Scope *scope, int depth)
{
    if (depth >= kMaxTypeDepth)
        return SqlType::Unknown;
    // Adds up the dates with their signs. With HIREDATE a date column, HIREDATE + 7 gives 1, a
    // date; HIREDATE - HIREDATE gives 1 - 1 = 0, a number of days.
    int dates = 0;
    int operands = 0;
    bool multiplied = false;
    SqlType first = SqlType::Unknown;
    int sign = 1;
    int i = from;
    while (i < to) {
        // Signs in front of an operand flip the sign that the operator before it set: A - -B
        // counts B as added.
        while (i < to && isSign(seq[i])) {
            if (seq[i].isSymbol(u"-"))
                sign = -sign;
            ++i;
        }
        const int end = primaryEnd(seq, i);
        if (end == i || end > to)
            return SqlType::Unknown; // not an arithmetic expression: a condition, a list
        const SqlType t = primaryType(seq, i, end, scope, depth);
        if (operands++ == 0)
            first = t;
        if (t == SqlType::Date)
            dates += sign;
        i = end;
        if (i == to)
            break;
        if (!isArithmetic(seq[i], false))
            return SqlType::Unknown;
        multiplied = multiplied || seq[i].isSymbol(u"*") || seq[i].isSymbol(u"/");
        sign = seq[i].isSymbol(u"-") ? -1 : 1;
        ++i;
    }
    if (operands == 1)
        return first;
    if (multiplied)
        return SqlType::Number;
    return dates == 1 ? SqlType::Date : SqlType::Number;
}

// Names and types of a query's result. In a set operation the first SELECT decides both, so later
// parts are not looked at.
Columns queryColumns(const Seq &q, const Scope *outer)
{
    const std::vector<Part> ps = parts(q);
    if (ps.empty() || ps.front().listBegin == ps.front().begin)
        return {};
    const Part &p = ps.front();
    const Scope scope = buildScope(q, p, outer);
    Columns out;
    for (int a = p.listBegin; a < p.from;) {
        int b = a;
        while (b < p.from && !q[b].isSymbol(u","))
            ++b;
        QString alias;
        const int e = expressionEnd(q, a, b, alias);
        if (e - a == 1 && q[a].isSymbol(u"*")) {
            for (const Source &s : scope.sources)
                out.insert(out.end(), s.columns.begin(), s.columns.end());
        } else if (e - a == 3 && q[a + 2].isSymbol(u"*")) {
            for (const Source &s : scope.sources)
                if (s.alias == namePart(q[a]))
                    out.insert(out.end(), s.columns.begin(), s.columns.end());
        } else if (e > a) {
            // An outer query may refer to an unaliased item by name: a column keeps its last name,
            // E.HIREDATE being HIREDATE, and another expression goes under its own text.
            if (alias.isEmpty())
                alias = isColumnRef(q, a, e) ? namePart(q[e - 1])
                                             : written(Seq(q.begin() + a, q.begin() + e));
            out.push_back({alias, typeOf(q, a, e, &scope)});
        }
        a = b + 1;
    }
    return out;
}

// ---- conversions -------------------------------------------------------------------------

// seq[from, to) becomes name(seq[from, to)); returns the change in length.
int wrap(Seq &seq, int from, int to, const QString &name)
{
    // The spacing before the first node moves in front of the call, and is copied before replace
    // takes that node away. The call is two nodes, name and group: wrapping E.HIREDATE changes the
    // length by 2 - 3 = -1, a single node by +1.
    const QString space = seq[from].space;
    replace(seq, from, to, call(name, seq, {{from, to}}, space));
    return 2 - (to - from);
}

void applyQuery(Seq &q, const Scope *outer);
void convertRange(Seq &seq, int from, int &to, const Scope *scope, bool skipQueries = false);

// The arguments that Oracle takes as text, per function: -1 all of them.
const QHash<QString, int> &textArguments()
{
    static const QHash<QString, int> counts = {
        {QStringLiteral("ORA_UPPER"), 1},  {QStringLiteral("ORA_LOWER"), 1},
        {QStringLiteral("ORA_SUBSTR"), 1}, {QStringLiteral("ORA_CONCAT"), -1},
        {QStringLiteral("ORA_LIKE"), -1},  {QStringLiteral("LENGTH"), 1},
        {QStringLiteral("INSTR"), 2},      {QStringLiteral("TRIM"), 1},
        {QStringLiteral("LTRIM"), 1},      {QStringLiteral("RTRIM"), 1},
        {QStringLiteral("REPLACE"), 1},    {QStringLiteral("LPAD"), 1},
        {QStringLiteral("RPAD"), 1},
    };
    return counts;
}

void convertArguments(const QString &function, Seq &kids, const Scope *scope)
{
    const auto found = textArguments().constFind(function);
    if (found == textArguments().cend())
        return;
    const std::vector<Range> args = arguments(kids);
    const int count = *found < 0 ? int(args.size()) : std::min(*found, int(args.size()));
    for (int k = count - 1; k >= 0; --k) { // from the last, so that the earlier ranges hold
        const auto [a, b] = args[size_t(k)];
        // With a date column, ORA_SUBSTR(HIREDATE, 1, 3) becomes
        // ORA_SUBSTR(ORA_DATE_TEXT(HIREDATE), 1, 3); otherwise the text function would get the
        // stored date instead of its text.
        if (a < b && typeOf(kids, a, b, scope) == SqlType::Date)
            wrap(kids, a, b, QStringLiteral("ORA_DATE_TEXT"));
    }
}

bool isComparison(const Node &n)
{
    return n.isSymbol(u"=") || n.isSymbol(u"<>") || n.isSymbol(u"!=") || n.isSymbol(u"<") ||
           n.isSymbol(u"<=") || n.isSymbol(u">") || n.isSymbol(u">=");
}

// What Oracle reads a text compared with a value of this type as: the function that does it.
QString textReadAs(SqlType type)
{
    switch (type) {
    case SqlType::Date:
        return QStringLiteral("ORA_TEXT_DATE");
    case SqlType::Number:
        return QStringLiteral("ORA_TEXT_NUMBER");
    default:
        return {};
    }
}

// A date or a number compared with (or set to) a text: Oracle reads the text as a date or a
// number, and refuses one that is none.
void convertComparisons(Seq &seq, int from, int &to, const Scope *scope)
{
    for (int i = from; i < to; ++i) {
        if (!isComparison(seq[i]))
            continue;
        const int start = operandStart(seq, i, true);
        const int end = operandEnd(seq, i + 1, true);
        if (start == i || start < from || end == i + 1 || end > to)
            continue;
        const SqlType left = typeOf(seq, start, i, scope);
        const SqlType right = typeOf(seq, i + 1, end, scope);
        // For a date column HIREDATE = 'x' becomes HIREDATE = ORA_TEXT_DATE('x'). For two texts,
        // or a text and an Unknown, textReadAs is empty and nothing changes.
        if (right == SqlType::Text && !textReadAs(left).isEmpty()) {
            to += wrap(seq, i + 1, end, textReadAs(left));
        } else if (left == SqlType::Text && !textReadAs(right).isEmpty()) {
            // The left operand lies before the operator, so i moves along with it; otherwise the
            // loop would go on from the wrong node. A wrap on the right leaves i valid.
            const int change = wrap(seq, start, i, textReadAs(right));
            to += change;
            i += change;
        }
    }
}

// Converts one range from the inside out: groups first, comparisons of this level last. The groups
// change inside their own kids, so the positions here hold through the loop; convertComparisons
// then changes the length of this level and reports it through the reference.
void convertRange(Seq &seq, int from, int &to, const Scope *scope, bool skipQueries)
{
    for (int i = from; i < to; ++i) {
        Node &n = seq[i];
        if (!n.group)
            continue;
        if (isQuery(n)) {
            // skipQueries holds for this level alone: the recursion below does not pass it on, so
            // a subquery in a parenthesised join condition is still converted.
            if (!skipQueries)
                applyQuery(n.kids, scope);
            continue;
        }
        int end = size(n.kids);
        convertRange(n.kids, 0, end, scope);
        if (i > from && seq[i - 1].isName() && !isKeyword(seq[i - 1]))
            convertArguments(namePart(seq[i - 1]), n.kids, scope);
    }
    convertComparisons(seq, from, to, scope);
}

// An aggregate or window function, outside any subquery: SQLite refuses one inside the typing
// subquery, so such an item stays as it is.
bool aggregates(const Seq &seq)
{
    static const QSet<QString> names = {
        QStringLiteral("MAX"),          QStringLiteral("MIN"),     QStringLiteral("COUNT"),
        QStringLiteral("ORA_SUM"),      QStringLiteral("ORA_AVG"), QStringLiteral("TOTAL"),
        QStringLiteral("GROUP_CONCAT"),
    };
    for (int i = 0; i < size(seq); ++i) {
        const Node &n = seq[i];
        if (n.isWord(u"OVER"))
            return true;
        if (n.group && !isQuery(n) && aggregates(n.kids))
            return true;
        if (i + 1 < size(seq) && seq[i + 1].group && n.tok.kind == SqlToken::Word && !n.group &&
            names.contains(n.tok.text))
            return true;
    }
    return false;
}

// A computed date in a select list goes through ORA_DATE, whose column SQLite declares DATE. A
// column or a scalar subquery keeps the type SQLite already gives it. An item without an alias
// is named as SQLite would have named it.
void typeItem(Seq &item, const Scope *scope)
{
    int end = size(item);
    convertRange(item, 0, end, scope);
    QString alias;
    const int e = expressionEnd(item, 0, size(item), alias);
    if (e == 0 || isColumnRef(item, 0, e) || (e == 1 && isQuery(item[0])) ||
        typeOf(item, 0, e, scope) != SqlType::Date || aggregates(item))
        return;
    const QString space = item[0].space;
    item[0].space.clear();
    Seq expr(std::make_move_iterator(item.begin()), std::make_move_iterator(item.begin() + e));
    // SYSDATE stands here as a call, a name and its group; without this case the written text of
    // the call would become the column name.
    const bool sysdate = e == 2 && expr[0].isWord(u"SYSDATE");
    const QString name = written(expr);
    // HIREDATE + 1 AS D becomes (SELECT VALUE FROM ORA_DATE(HIREDATE + 1)) AS D.
    Seq select{word(QStringLiteral("SELECT"), {}), word(QStringLiteral("VALUE")),
               word(QStringLiteral("FROM")), word(QLatin1String(kDateColumnModule)),
               group(std::move(expr))};
    Seq typed{group(std::move(select), space)};
    if (alias.isEmpty())
        typed.push_back(sysdate ? word(QStringLiteral("SYSDATE"))
                                : nameNode(name, QStringLiteral(" ")));
    typed.insert(typed.end(), std::make_move_iterator(item.begin() + e),
                 std::make_move_iterator(item.end()));
    item = std::move(typed);
}

void applyPart(Seq &q, const Part &p, const Scope *outer)
{
    // Subqueries in FROM go first and get outer, as they do not see the sources of this level.
    for (int i = p.from + 1; i < p.fromEnd; ++i) {
        if (isQuery(q[i]))
            applyQuery(q[i].kids, outer);
    }
    const Scope scope = buildScope(q, p, outer);
    int end = p.end;
    // What follows the FROM clause is converted before the clause itself: a change of length there
    // leaves p.from and p.fromEnd valid.
    convertRange(q, p.fromEnd, end, &scope);
    int fromEnd = p.fromEnd;
    // The clause's own subqueries were converted above; a second pass would work on them again,
    // and with the wrong scope.
    convertRange(q, p.from, fromEnd, &scope, true); // join conditions, table functions' arguments
    // The list is rebuilt in a new sequence because typeItem can change the length of an item. The
    // scope holds its own names and types, so moving the nodes out of q does not disturb it.
    Seq out(std::make_move_iterator(q.begin()), std::make_move_iterator(q.begin() + p.listBegin));
    for (int a = p.listBegin; a < p.from;) {
        int b = a;
        while (b < p.from && !q[b].isSymbol(u","))
            ++b;
        Seq item(std::make_move_iterator(q.begin() + a), std::make_move_iterator(q.begin() + b));
        typeItem(item, &scope);
        out.insert(out.end(), std::make_move_iterator(item.begin()),
                   std::make_move_iterator(item.end()));
        if (b < p.from)
            out.push_back(std::move(q[b]));
        a = b + 1;
    }
    out.insert(out.end(), std::make_move_iterator(q.begin() + p.from),
               std::make_move_iterator(q.end()));
    q = std::move(out);
}

void applyQuery(Seq &q, const Scope *outer)
{
    const std::vector<Part> ps = parts(q);
    // From the last part: a part changes only its own length.
    for (auto p = ps.rbegin(); p != ps.rend(); ++p) {
        // A part such as a parenthesised SELECT has no list of its own; convertRange finds the
        // query in the group and comes back to applyQuery.
        if (p->listBegin == p->begin) {
            int end = p->end;
            convertRange(q, p->begin, end, outer);
        } else {
            applyPart(q, *p, outer);
        }
    }
}

// UPDATE t [alias] and DELETE [FROM] t [alias]: the table the statement's conditions read.
Scope statementScope(const Seq &stmt)
{
    Scope scope;
    int at = -1;
    // Needs a statement with at least one node, which applyTypes makes sure of. Other statements
    // get a scope without sources, in which column types are Unknown.
    if (stmt[0].isWord(u"UPDATE"))
        at = 1;
    else if (stmt[0].isWord(u"DELETE"))
        at = size(stmt) > 1 && stmt[1].isWord(u"FROM") ? 2 : 1;
    if (at < 0 || at >= size(stmt) || !stmt[at].isName())
        return scope;
    Source source{namePart(stmt[at]), tableColumns(namePart(stmt[at]))};
    if (at + 1 < size(stmt) && stmt[at + 1].isName() && !isKeyword(stmt[at + 1]))
        source.alias = namePart(stmt[at + 1]);
    scope.sources.push_back(std::move(source));
    return scope;
}

} // namespace

void applyTypes(Seq &stmt)
{
    if (stmt.empty())
        return;
    if (stmt[0].isWord(u"SELECT")) {
        applyQuery(stmt, nullptr);
        return;
    }
    // In UPDATE T SET D = 'x' the = of the SET list is handled like a comparison, so the text is
    // read as a date if D is one.
    const Scope scope = statementScope(stmt);
    int end = size(stmt);
    convertRange(stmt, 0, end, &scope);
}

} // namespace hostdb
