/*
 * Checks the Oracle functions and operators that DialectDb offers on SQLite. Most of the work is a
 * table of expressions, each selected from DUAL in a database of its own and compared with the
 * value Oracle gives. Separate tests cover what a table of values can't show: errors, the clock,
 * the order of bound marks, sums over rows, and that SQLite's own functions on the same handle
 * still behave as usual.
 */
#include "DialectDb.h"

#include "db/DbTypes.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <sqlite3.h>

using dialecttest::DialectDb;

namespace {

struct ValueCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char *name;
    const char *expression; // Oracle text, selected FROM DUAL
    QVariant expected;      // invalid: NULL
};

// GoogleTest finds this overload by its name and argument type and uses it to print the parameter,
// instead of dumping the bytes of the struct.
void PrintTo(const ValueCase &c, std::ostream *os)
{
    *os << c.name;
}

class OracleValue : public testing::TestWithParam<ValueCase>
{
};

// The type of the expected value decides the comparison: an invalid one demands NULL, a double
// demands a double and allows for rounding in the last bits, and the rest compare as variants.
TEST_P(OracleValue, matchesOracle)
{
    DialectDb db;
    const QString sql =
        QStringLiteral("select %1 v from dual").arg(QString::fromUtf8(GetParam().expression));
    const QVariant actual = db.value(sql);
    const QVariant &expected = GetParam().expected;
    if (!expected.isValid()) {
        EXPECT_FALSE(actual.isValid()) << actual.toString().toStdString();
    } else if (expected.typeId() == QMetaType::Double) {
        // Checked separately so that a result which happens to be equal but arrives as an integer
        // or as text doesn't pass.
        EXPECT_EQ(actual.typeId(), QMetaType::Double);
        EXPECT_DOUBLE_EQ(actual.toDouble(), expected.toDouble());
    } else {
        EXPECT_EQ(actual, expected) << actual.toString().toStdString();
    }
}

QVariant text(const char *s)
{
    return QString::fromUtf8(s);
}

// Gives the literals in the table the 64-bit type, where a plain int would make a variant of
// another type.
QVariant integer(qint64 v)
{
    return v;
}

const QVariant null;

// Several rows guard against binary fractions: 1.005 is stored slightly below its decimal value,
// yet must round to 1.01, and 0.29 * 100 gives slightly less than 29, yet trunc(0.29, 2) must stay
// 0.29. Others rest on NULL: decode treats two nulls as equal, concatenation takes null as empty
// text, and empty text is itself null. LIKE on null is neither true nor false, so both the like
// and the not like case end in the else branch.
const ValueCase valueCases[] = {
    {"decode_first_match", "decode(2, 0, 'P', 1, 'I', 2, 'F')", text("F")},
    {"decode_no_match_no_default", "decode(3, 0, 'P', 1, 'I')", null},
    {"decode_default", "decode(3, 0, 'P', 'other')", text("other")},
    {"decode_null_matches_null", "decode(null, 1, 'one', null, 'null', 'other')", text("null")},
    {"decode_null_expr_takes_default", "decode(null, 1, 'one', 'other')", text("other")},
    {"decode_text_against_number", "decode('2', 2, 'two')", text("two")},
    {"decode_number_against_text", "decode(2, '2', 'two')", text("two")},
    {"decode_nested_in_decode", "decode(decode(1, 1, null, 5), null, 'inner null', 'x')",
     text("inner null")},
    {"nvl_null", "nvl(null, 5)", integer(5)},
    {"nvl_empty_text", "nvl('', 'x')", text("x")},
    {"nvl_value", "nvl(3, 5)", integer(3)},
    {"round_half_up", "round(2.5)", integer(3)},
    {"round_half_away_from_zero", "round(-2.5)", integer(-3)},
    {"round_decimal_half", "round(1.005, 2)", 1.01},
    {"round_places", "round(1234.5678, 2)", 1234.57},
    {"round_six_places", "round(12.3456789, 6)", 12.345679},
    {"round_negative_places", "round(1250, -2)", integer(1300)},
    {"round_integer_unchanged", "round(7, 2)", integer(7)},
    {"round_null", "round(null, 2)", null},
    {"round_text_number", "round('2.55', 1)", 2.6},
    {"trunc_positive", "trunc(2.9)", integer(2)},
    {"trunc_negative", "trunc(-2.9)", integer(-2)},
    {"trunc_places_exact_decimal", "trunc(0.29, 2)", 0.29},
    {"trunc_places", "trunc(1.999, 2)", 1.99},
    {"trunc_negative_places", "trunc(1999, -2)", integer(1900)},
    {"trunc_date_is_start_of_day", "trunc(45000.75) + 0.99998", 45000.99998},
    {"substr_from_one", "substr('abcdef', 1, 2)", text("ab")},
    {"substr_zero_counts_as_one", "substr('abcdef', 0, 2)", text("ab")},
    {"substr_to_end", "substr('abcdef', 3)", text("cdef")},
    {"substr_negative_from_end", "substr('abcdef', -2)", text("ef")},
    {"substr_negative_with_length", "substr('abcdef', -3, 2)", text("de")},
    {"substr_past_end", "substr('abcdef', 7)", null},
    {"substr_negative_past_start", "substr('abc', -4)", null},
    {"substr_length_zero", "substr('abcdef', 2, 0)", null},
    {"substr_length_beyond_end", "substr('abc', 2, 10)", text("bc")},
    {"substr_characters_not_bytes", "substr('ção', 2, 1)", text("ã")},
    {"substr_of_number", "substr(12345, 2, 3)", text("234")},
    {"concat_null_is_empty", "null || 'a' || null", text("a")},
    {"concat_all_null_is_null", "null || ''", null},
    {"concat_numbers_as_oracle_writes_them", "5 || ' - ' || 2.5 || '|' || 0.5 || '|' || 3.0",
     text("5 - 2.5|.5|3")},
    {"concat_inside_parentheses", "(1 || 2) + 1", integer(13)},
    {"empty_literal_is_null", "case when '' is null then 1 else 0 end", integer(1)},
    {"upper_accented", "upper('ção')", text("ÇÃO")},
    {"lower_accented", "lower('ÇÃO Ü')", text("ção ü")},
    {"upper_null", "upper(null)", null},
    {"like_prefix", "case when 'abc' like 'a%' then 1 else 0 end", integer(1)},
    {"like_case_sensitive", "case when 'ABC' like 'a%' then 1 else 0 end", integer(0)},
    {"like_star_is_ordinary", "case when '*BDE*LANGUAGE' like '*BDE*%' then 1 else 0 end",
     integer(1)},
    {"like_marker_further_in", "case when 'X*BDE*' like '*BDE*%' then 1 else 0 end", integer(0)},
    {"like_underscore_one_character", "case when 'ção' like '_ão' then 1 else 0 end", integer(1)},
    {"like_percent_needs_no_text", "case when 'abc' like 'abc%%' then 1 else 0 end", integer(1)},
    {"like_backtracks", "case when 'aXbXc' like '%X_' then 1 else 0 end", integer(1)},
    {"like_escape", "case when 'a_c' like 'a\\_c' escape '\\' then 1 else 0 end", integer(1)},
    {"like_escaped_wildcard_is_literal",
     "case when 'abc' like 'a\\_c' escape '\\' then 1 else 0 end", integer(0)},
    {"like_null_text", "case when null like '%' then 1 else 0 end", integer(0)},
    {"like_two_percent_misses_null", "case when '' like '%%' then 1 else 0 end", integer(0)},
    {"not_like", "case when 'abc' not like 'b%' then 1 else 0 end", integer(1)},
    {"not_like_null_is_not_true", "case when null not like 'b%' then 1 else 0 end", integer(0)},
    {"like_number", "case when 12345 like '12%' then 1 else 0 end", integer(1)},
    {"search_dialog_upper_like_upper",
     "case when upper('Carne moída') like upper('%MOÍ%') then 1 else 0 end", integer(1)},
    {"like_then_and", "case when 'a' like 'a' and 'b' like 'c' then 1 else 0 end", integer(0)},
};

// The generator turns each case's name into the test suffix, so a failure can be run again by name
// instead of by index.
INSTANTIATE_TEST_SUITE_P(Cases, OracleValue, testing::ValuesIn(valueCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(OracleFunctions, likeRejectsBadEscapes)
{
    DialectDb db;
    // The escape must be a single character; 'xy' has two.
    EXPECT_THROW(db.value(QStringLiteral("select 1 from dual where 'a' like 'a' escape 'xy'")),
                 dialecttest::SqlError);
    try {
        // After C++ unescaping the pattern is a\b. The escape may stand before %, _ or itself, and
        // b is none of these.
        db.value(QStringLiteral("select 1 from dual where 'ab' like 'a\\b' escape '\\'"));
        FAIL() << "an escape before an ordinary character is an error";
    } catch (const dialecttest::SqlError &e) {
        EXPECT_STREQ(e.what(),
                     "ORA-01424: missing or illegal character following the escape character");
    }
}

TEST(OracleFunctions, roundRejectsText)
{
    DialectDb db;
    // Text that reads as a number is accepted, as round('2.55', 1) shows in the table; 'abc' must
    // raise an error instead of counting as 0.
    EXPECT_THROW(db.value(QStringLiteral("select round('abc') from dual")), dialecttest::SqlError);
}

TEST(OracleFunctions, sysdateIsLocalTimeInDaysWithWholeSeconds)
{
    DialectDb db;
    // SYSDATE drops the fraction of the second, so it can lie almost a second before a clock
    // reading taken earlier. One second, 1 / 86400 of a day, is taken off the lower bound for
    // that.
    const double before = db::dateTimeToDays(QDateTime::currentDateTime()) - 1.0 / 86400;
    const QVariant now = db.value(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    const double after = db::dateTimeToDays(QDateTime::currentDateTime());
    ASSERT_EQ(now.typeId(), QMetaType::Double);
    EXPECT_GE(now.toDouble(), before);
    EXPECT_LE(now.toDouble(), after);
    EXPECT_EQ(db::daysToDateTime(now.toDouble()).time().msec(), 0);
}

// The connection may be the host's: its own LIKE and UPPER behave as before.
TEST(OracleFunctions, leaveSqliteBuiltinsAlone)
{
    DialectDb db;
    sqlite3_stmt *stmt = nullptr;
    // Prepared directly on the handle, without translation, so LIKE and upper here mean SQLite's
    // own.
    ASSERT_EQ(sqlite3_prepare_v2(db.handle(), "SELECT 'ABC' LIKE 'abc', upper('ção')", -1, &stmt,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // SQLite's LIKE ignores the case of ASCII letters, where Oracle's would give no match.
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 1);
    // SQLite's upper leaves ç and ã alone and changes just the o. The text belongs to the
    // statement, so it is compared before the finalize.
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)), "çãO");
    sqlite3_finalize(stmt);
}

// Rewriting decode, LIKE and || into other forms may move their operands about, but the values are
// bound by position. In order they give 2 to decode ("two"), %b% to the pattern that lets the case
// succeed, x to its result and 7 to the end, making "two x 7".
TEST(OracleFunctions, marksKeepTheirOrderThroughRewrites)
{
    DialectDb db;
    const QVariantList params = {qint64(2), QStringLiteral("%b%"), QStringLiteral("x"), qint64(7)};
    const QVariant v = db.value(
        QStringLiteral("select decode(?, 1, 'one', 2, 'two') || ' ' || case when 'abc' like ? "
                       "then ? end || ' ' || ? from dual"),
        params);
    EXPECT_EQ(v, QVariant(QStringLiteral("two x 7")));
}

} // namespace

namespace {

// SUM and AVG add like Oracle's NUMBER: the weights below total exactly 80.165, which SQLite's
// own binary SUM gives as 80.16499999999999 (and a report rounds to 80,16).
TEST(OracleFunctions, sumAndAvgAddInDecimal)
{
    DialectDb db;
    // Group 1 holds 62.099 + 14.968 + 3.098 = 80.165. Group 2 has a single NULL, and group 3
    // doesn't exist, so a sum over nulls and an average over no rows can both be checked for NULL.
    db.execRaw("CREATE TABLE W (G INTEGER, P REAL, N INTEGER);"
               "INSERT INTO W VALUES (1, 62.099, 1), (1, 14.968, 2), (1, 3.098, 3),"
               " (2, NULL, NULL)");
    // The sum of integers must stay an integer. The last statement uses SUM as a window function,
    // which needs intermediate results for each row: 62.099, 77.067 and 80.165, the largest being
    // the full total.
    const struct
    {
        const char *sql;
        QVariant expected;
    } cases[] = {
        {"select sum(p) from w", 80.165},
        {"select avg(p) from w where g = 1", 80.165 / 3},
        {"select sum(n) from w", qint64(6)},
        {"select sum(p) from w where g = 2", QVariant()},
        {"select avg(p) from w where g = 3", QVariant()},
        {"select max(s) from (select sum(p) over (order by n rows between 2 preceding and "
         "current row) s from w where g = 1)",
         80.165},
    };
    for (const auto &c : cases) {
        const QVariant v = db.value(QString::fromUtf8(c.sql));
        EXPECT_EQ(v, c.expected) << c.sql << " gave " << v.toString().toStdString();
    }
}

} // namespace
