#include "OracleFunctions.h"

#include "CallbackGuard.h"

#include "base/DecimalSum.h"
#include "db/DbTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sqlite3.h>
#include <vector>

namespace hostdb {

namespace {

bool isNumber(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// A value as Oracle would show it in text: whole numbers without a decimal part, fractions
// without the leading zero (.5), text as stored. Only meaningful for a value that is not NULL.
QByteArray oracleText(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QByteArray::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        if (std::fabs(d) < 1e15 && d == std::trunc(d))
            return QByteArray::number(qint64(d));
        QByteArray text = QByteArray::number(d, 'g', 15);
        if (text.startsWith("0."))
            text.remove(0, 1);
        else if (text.startsWith("-0."))
            text.remove(1, 1);
        return text;
    }
    default:
        return QByteArray(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                          sqlite3_value_bytes(v));
    }
}

// Oracle has no empty text: it is NULL.
void resultText(sqlite3_context *ctx, const QByteArray &text)
{
    if (text.isEmpty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

// The argument as a number, converting text the way a NUMBER column would; false when it is not
// one (the caller then raises Oracle's invalid number error).
bool numericArg(sqlite3_value *v)
{
    const int type = sqlite3_value_numeric_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

void invalidNumber(sqlite3_context *ctx)
{
    sqlite3_result_error(ctx, "ORA-01722: invalid number", -1);
}

// A text where Oracle takes it as a number (compared with a NUMBER column): read as one, or
// Oracle's invalid number error. NULL and numbers stay as they are.
void textNumberFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!numericArg(argv[0])) {
        invalidNumber(ctx);
        return;
    }
    sqlite3_result_value(ctx, argv[0]);
}

void concatFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QByteArray text;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL)
            text += oracleText(argv[i]);
    }
    resultText(ctx, text);
}

bool decodeMatches(sqlite3_value *expr, sqlite3_value *search, bool numeric)
{
    const bool exprNull = sqlite3_value_type(expr) == SQLITE_NULL;
    const bool searchNull = sqlite3_value_type(search) == SQLITE_NULL;
    if (exprNull || searchNull)
        return exprNull && searchNull;
    if (!numeric)
        return oracleText(expr) == oracleText(search);
    if (!numericArg(expr) || !numericArg(search))
        return false;
    if (sqlite3_value_type(expr) == SQLITE_INTEGER && sqlite3_value_type(search) == SQLITE_INTEGER)
        return sqlite3_value_int64(expr) == sqlite3_value_int64(search);
    return sqlite3_value_double(expr) == sqlite3_value_double(search);
}

// DECODE(expr, search1, result1, ..., [default]). NULL matches NULL; the first search value
// decides whether the comparison is numeric or textual.
void decodeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3) {
        sqlite3_result_error(ctx, "ORA-00938: not enough arguments for function", -1);
        return;
    }
    const bool numeric =
        isNumber(argv[1]) || (sqlite3_value_type(argv[1]) == SQLITE_NULL && isNumber(argv[0]));
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (decodeMatches(argv[0], argv[i], numeric)) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    if (i < argc)
        sqlite3_result_value(ctx, argv[i]);
    else
        sqlite3_result_null(ctx);
}

// x rounded (or truncated) to places decimals. Works on the 15 significant digits that a double
// holds faithfully, so that 1.005 rounds to 1.01 and 0.29 truncates to 0.29 as with Oracle's
// decimal NUMBER; halves round away from zero.
double decimalRound(double x, int places, bool truncate)
{
    if (!std::isfinite(x) || x == 0)
        return x;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x)); // d.dddddddddddddde+XX
    char digits[15];
    digits[0] = buf[0];
    std::memcpy(digits + 1, buf + 2, 14);
    const int exponent = std::atoi(buf + 17) + 1; // value = 0.digits * 10^exponent
    const long long keep = (long long)exponent + places;
    if (keep >= 15)
        return x;
    if (keep < 0)
        return 0.0;
    long long mantissa = 0;
    for (int i = 0; i < keep; ++i)
        mantissa = mantissa * 10 + (digits[i] - '0');
    if (!truncate && digits[keep] >= '5')
        ++mantissa;
    std::snprintf(buf, sizeof buf, "%lldE%lld", mantissa, (long long)exponent - keep);
    const double rounded = std::strtod(buf, nullptr);
    return x < 0 ? -rounded : rounded;
}

void roundOrTrunc(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool truncate)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!numericArg(argv[0]) || (argc > 1 && !numericArg(argv[1]))) {
        invalidNumber(ctx);
        return;
    }
    const double placesArg = argc > 1 ? std::trunc(sqlite3_value_double(argv[1])) : 0;
    const int places = int(std::clamp(placesArg, -400.0, 400.0));
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && places >= 0) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const double result = decimalRound(sqlite3_value_double(argv[0]), places, truncate);
    if (places <= 0 && std::fabs(result) < 9e18)
        sqlite3_result_int64(ctx, (long long)result);
    else
        sqlite3_result_double(ctx, result);
}

// ROUND(x[, n]): half away from zero.
void roundFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    roundOrTrunc(ctx, argc, argv, false);
}

// TRUNC(x[, n]) of a number, and TRUNC(date): dates are days, so that is the day's start.
void truncFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    roundOrTrunc(ctx, argc, argv, true);
}

// SUBSTR(s, position[, length]) in characters: position 0 counts as 1, a negative position
// counts from the end, a length below 1 or a position outside the text gives NULL.
void substrFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!numericArg(argv[1]) || (argc > 2 && !numericArg(argv[2]))) {
        invalidNumber(ctx);
        return;
    }
    const QList<uint> chars = QString::fromUtf8(oracleText(argv[0])).toUcs4();
    const double count = double(chars.size());
    double start = std::trunc(sqlite3_value_double(argv[1]));
    if (start == 0)
        start = 1;
    else if (start < 0)
        start += count + 1;
    double length = argc > 2 ? std::trunc(sqlite3_value_double(argv[2])) : count;
    if (start < 1 || start > count || length < 1) {
        sqlite3_result_null(ctx);
        return;
    }
    length = std::min(length, count - start + 1);
    const QString piece = QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()) +
                                                qsizetype(start) - 1,
                                            qsizetype(length));
    resultText(ctx, piece.toUtf8());
}

struct LikePiece
{
    enum Kind { Char, One, Any } kind;
    uint ch;
};

// Classic wildcard match with one backtrack point: linear in practice, O(n*m) at worst.
bool likeMatches(const QList<uint> &text, const std::vector<LikePiece> &pattern)
{
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    const qsizetype n = text.size(), m = qsizetype(pattern.size());
    while (t < n) {
        if (p < m && pattern[p].kind == LikePiece::Any) {
            starP = p++;
            starT = t;
        } else if (p < m && (pattern[p].kind == LikePiece::One ||
                             (pattern[p].kind == LikePiece::Char && pattern[p].ch == text[t]))) {
            ++t;
            ++p;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < m && pattern[p].kind == LikePiece::Any)
        ++p;
    return p == m;
}

// ORA_LIKE(text, pattern[, escape]): Oracle's LIKE, case-sensitive, NULL when any part is NULL.
void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QList<uint> pattern = QString::fromUtf8(oracleText(argv[1])).toUcs4();
    uint escape = 0;
    bool hasEscape = false;
    if (argc > 2) {
        const QList<uint> esc = QString::fromUtf8(oracleText(argv[2])).toUcs4();
        if (esc.size() != 1) {
            sqlite3_result_error(ctx,
                                 "ORA-01425: escape character must be character string of "
                                 "length 1",
                                 -1);
            return;
        }
        escape = esc.front();
        hasEscape = true;
    }
    std::vector<LikePiece> pieces;
    pieces.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const uint c = pattern[i];
        if (hasEscape && c == escape) {
            if (i + 1 >= pattern.size() ||
                (pattern[i + 1] != '%' && pattern[i + 1] != '_' && pattern[i + 1] != escape)) {
                sqlite3_result_error(ctx,
                                     "ORA-01424: missing or illegal character following the "
                                     "escape character",
                                     -1);
                return;
            }
            pieces.push_back({LikePiece::Char, pattern[++i]});
        } else if (c == '%') {
            if (pieces.empty() || pieces.back().kind != LikePiece::Any)
                pieces.push_back({LikePiece::Any, 0});
        } else {
            pieces.push_back({c == '_' ? LikePiece::One : LikePiece::Char, c});
        }
    }
    const QList<uint> text = QString::fromUtf8(oracleText(argv[0])).toUcs4();
    sqlite3_result_int(ctx, likeMatches(text, pieces) ? 1 : 0);
}

// UPPER and LOWER that change every letter, accented ones included.
void changeCase(sqlite3_context *ctx, sqlite3_value *v, bool upper)
{
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = QString::fromUtf8(oracleText(v));
    resultText(ctx, (upper ? text.toUpper() : text.toLower()).toUtf8());
}

void upperFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    changeCase(ctx, argv[0], true);
}

void lowerFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    changeCase(ctx, argv[0], false);
}

// Oracle's SYSDATE has whole seconds.
void sysdateFunction(sqlite3_context *ctx, int, sqlite3_value **)
{
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    sqlite3_result_double(ctx, db::dateTimeToDays(now));
}

// GREATEST and LEAST: NULL when any argument is; the first argument decides whether the values
// compare as numbers or as text.
void extremeOf(sqlite3_context *ctx, int argc, sqlite3_value **argv, int wanted)
{
    if (argc == 0) {
        sqlite3_result_error(ctx, "ORA-00938: not enough arguments for function", -1);
        return;
    }
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool numeric = isNumber(argv[0]);
    int best = 0;
    for (int i = 1; i < argc; ++i) {
        int order = 0;
        if (numeric) {
            if (!numericArg(argv[i])) {
                invalidNumber(ctx);
                return;
            }
            const double a = sqlite3_value_double(argv[i]), b = sqlite3_value_double(argv[best]);
            order = a < b ? -1 : a > b ? 1 : 0;
        } else {
            const int c = oracleText(argv[i]).compare(oracleText(argv[best]));
            order = c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        if (order == wanted)
            best = i;
    }
    sqlite3_result_value(ctx, argv[best]);
}

void greatestFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    extremeOf(ctx, argc, argv, 1);
}

void leastFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    extremeOf(ctx, argc, argv, -1);
}

// ADD_MONTHS(date, n): the last day of a month stays the last day of the month it moves to, a
// day the shorter month lacks becomes its last day; the time of day stays.
void addMonthsFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!numericArg(argv[0]) || !numericArg(argv[1])) {
        invalidNumber(ctx);
        return;
    }
    const QDateTime at = db::daysToDateTime(sqlite3_value_double(argv[0]));
    const double months = std::trunc(sqlite3_value_double(argv[1]));
    if (std::fabs(months) > 120000) {
        sqlite3_result_error(ctx, "ORA-01841: (full) year must be between -4713 and +9999", -1);
        return;
    }
    QDate moved = at.date().addMonths(int(months));
    if (at.date().day() == at.date().daysInMonth())
        moved = QDate(moved.year(), moved.month(), moved.daysInMonth());
    sqlite3_result_double(ctx, db::dateTimeToDays(QDateTime(moved, at.time())));
}

// LAST_DAY(date): the last day of its month, at the same time of day.
void lastDayFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!numericArg(argv[0])) {
        invalidNumber(ctx);
        return;
    }
    const QDateTime at = db::daysToDateTime(sqlite3_value_double(argv[0]));
    const QDate last(at.date().year(), at.date().month(), at.date().daysInMonth());
    sqlite3_result_double(ctx, db::dateTimeToDays(QDateTime(last, at.time())));
}

// SUM and AVG as the host's NUMBER adds: exactly in decimal, so that a sum of weights with
// three decimals that ends on a half rounds as written. Usable as window functions too.
struct DecimalAggregate
{
    bool ready;
    bool integers; // every value so far a whole number that fits: the sum stays one
    bool overflow;
    qint64 whole;
    base::DecimalSum sum;
};

DecimalAggregate *aggregate(sqlite3_context *ctx, bool create)
{
    // SQLite's buffer is zeroed but only 8-byte aligned; the sum needs 16.
    constexpr size_t kBytes = sizeof(DecimalAggregate) + alignof(DecimalAggregate);
    void *raw = sqlite3_aggregate_context(ctx, create ? int(kBytes) : 0);
    if (!raw)
        return nullptr;
    size_t space = kBytes;
    auto *a = static_cast<DecimalAggregate *>(
        std::align(alignof(DecimalAggregate), sizeof(DecimalAggregate), raw, space));
    if (!a->ready)
        new (a) DecimalAggregate{true, true, false, 0, {}};
    return a;
}

void accumulate(sqlite3_context *ctx, sqlite3_value *v, int sign)
{
    DecimalAggregate *a = aggregate(ctx, true);
    if (!a) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const int type = sqlite3_value_numeric_type(v);
    if (type == SQLITE_NULL)
        return;
    if (type == SQLITE_INTEGER) {
        const qint64 n = sqlite3_value_int64(v);
        a->overflow = a->overflow || __builtin_add_overflow(a->whole, sign * n, &a->whole);
    } else {
        a->integers = false;
    }
    if (sign > 0)
        a->sum.add(sqlite3_value_double(v));
    else
        a->sum.subtract(sqlite3_value_double(v));
}

void sumStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    accumulate(ctx, argv[0], 1);
}

void sumInverse(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    accumulate(ctx, argv[0], -1);
}

void sumResult(sqlite3_context *ctx)
{
    const DecimalAggregate *a = aggregate(ctx, false);
    if (!a || a->sum.isEmpty())
        sqlite3_result_null(ctx);
    else if (a->integers && !a->overflow)
        sqlite3_result_int64(ctx, a->whole);
    else
        sqlite3_result_double(ctx, a->sum.value());
}

void avgResult(sqlite3_context *ctx)
{
    const DecimalAggregate *a = aggregate(ctx, false);
    if (!a || a->sum.isEmpty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, a->sum.value() / double(a->sum.count()));
}

} // namespace

namespace {
using Function = void (*)(sqlite3_context *, int, sqlite3_value **);
struct Registration
{
    const char *name;
    int argCount; // -1: any
    Function function;
    int flags;
};
constexpr int kPure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
const Registration kFunctions[] = {
    {"ORA_ADD_MONTHS", 2, guardedFunction<addMonthsFunction>, kPure},
    {"ORA_LAST_DAY", 1, guardedFunction<lastDayFunction>, kPure},
    {"ORA_GREATEST", -1, guardedFunction<greatestFunction>, kPure},
    {"ORA_LEAST", -1, guardedFunction<leastFunction>, kPure},
    {"ORA_CONCAT", -1, guardedFunction<concatFunction>, kPure},
    {"ORA_DECODE", -1, guardedFunction<decodeFunction>, kPure},
    {"ORA_LIKE", 2, guardedFunction<likeFunction>, kPure},
    {"ORA_LIKE", 3, guardedFunction<likeFunction>, kPure},
    {"ORA_LOWER", 1, guardedFunction<lowerFunction>, kPure},
    {"ORA_ROUND", 1, guardedFunction<roundFunction>, kPure},
    {"ORA_ROUND", 2, guardedFunction<roundFunction>, kPure},
    {"ORA_TEXT_NUMBER", 1, guardedFunction<textNumberFunction>, kPure},
    {"ORA_SUBSTR", 2, guardedFunction<substrFunction>, kPure},
    {"ORA_SUBSTR", 3, guardedFunction<substrFunction>, kPure},
    {"ORA_TRUNC", 1, guardedFunction<truncFunction>, kPure},
    {"ORA_TRUNC", 2, guardedFunction<truncFunction>, kPure},
    {"ORA_UPPER", 1, guardedFunction<upperFunction>, kPure},
    {"SYSDATE", 0, guardedFunction<sysdateFunction>, SQLITE_UTF8 | SQLITE_INNOCUOUS},
};

using Final = void (*)(sqlite3_context *);
const struct
{
    const char *name;
    Final result;
} kAggregates[] = {
    {"ORA_SUM", guardedFinal<sumResult>},
    {"ORA_AVG", guardedFinal<avgResult>},
};
} // namespace

void installOracleFunctions(sqlite3 *db)
{
    for (const Registration &f : kFunctions)
        sqlite3_create_function_v2(db, f.name, f.argCount, f.flags, nullptr, f.function, nullptr,
                                   nullptr, nullptr);
    for (const auto &a : kAggregates)
        sqlite3_create_window_function(db, a.name, 1, kPure, nullptr, guardedFunction<sumStep>,
                                       a.result, a.result, guardedFunction<sumInverse>, nullptr);
}

bool uninstallOracleFunctions(sqlite3 *db)
{
    bool dropped = true;
    for (const Registration &f : kFunctions)
        dropped = dropFunction(db, f.name, f.argCount, f.flags) && dropped;
    for (const auto &a : kAggregates)
        dropped = dropFunction(db, a.name, 1, kPure) && dropped;
    return dropped;
}

} // namespace hostdb
