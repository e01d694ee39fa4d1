/*
 * Checks how DisplayFormat turns a value into text, mostly from tables of pattern, value and
 * expected result. One parameterised test serves both the number and the date table, and each row
 * shows up as a test of its own. The separators are a global setting, so the fixture selects
 * Brazilian ones before each case. A last test switches them to show that the same pattern follows
 * the setting.
 */
#include "report/DisplayFormat.h"
#include "base/FormatSettings.h"

#include <gtest/gtest.h>

using report::DisplayFormat;

namespace {

struct FormatCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its table.
    const char *name;
    // Up to three sections split by semicolons: positive, negative and zero.
    const char *pattern;
    // The type matters as well as the content: under the same "#,0.00" a number is formatted, the
    // text "abc" passes unchanged and a null gives nothing.
    QVariant value;
    const char *expected;
};

// GoogleTest finds this overload by argument lookup and shows the name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.name;
}

class DisplayFormatTable : public ::testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override { base::useLocaleSeparators(QStringLiteral("pt_BR")); }
};

TEST_P(DisplayFormatTable, formats)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(DisplayFormat(QString::fromUtf8(c.pattern)).format(c.value).toStdString(),
              c.expected);
}

const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9, 45));

// Halves round away from zero, so 1234.5 gives 1.235 and -1234.5 gives -1.235. The sign is settled
// after rounding: -0.001 prints 0,00. A negative section supplies its own sign or parentheses,
// while a missing or empty one falls back to the first section with a minus added. A comma
// switches on thousands grouping wherever it stands, even after the last digit.
INSTANTIATE_TEST_SUITE_P(
    Numbers, DisplayFormatTable,
    ::testing::Values(
        FormatCase{"whole_with_thousands", "#,0;-#,0", 1234567.0, "1.234.567"},
        FormatCase{"whole_rounds_half_away", "#,0;-#,0", 1234.5, "1.235"},
        FormatCase{"whole_negative_section", "#,0;-#,0", -1234.5, "-1.235"},
        FormatCase{"two_decimals_negative", "#,0.00;-#,0.00", -1234.5, "-1.234,50"},
        FormatCase{"three_decimals_negative", "#,0.000;-#,0.000", -1234.5, "-1.234,500"},
        FormatCase{"two_decimals_small", "#,0.00", 0.5, "0,50"},
        FormatCase{"two_decimals_zero", "#,0.00", 0.0, "0,00"},
        FormatCase{"round_half_up_from_shortest_text", "0.00", 0.125, "0,13"},
        FormatCase{"round_carries_into_integer", "#,0.00", 999.999, "1.000,00"},
        FormatCase{"negative_rounding_to_zero_has_no_minus", "#,0.00;-#,0.00", -0.001, "0,00"},
        FormatCase{"single_section_negative_gets_minus", "#,0.00", -5.5, "-5,50"},
        FormatCase{"empty_negative_section_uses_first", "0;;zero", -7.0, "-7"},
        FormatCase{"zero_section", "#,0;(#,0);\"nada\"", 0.0, "nada"},
        FormatCase{"negative_in_parentheses", "#,0;(#,0);\"nada\"", -1500.0, "(1.500)"},
        FormatCase{"literal_before_number", "Total:,0", 1234.0, "Total:1.234"},
        FormatCase{"quoted_literal_after", "0.0\" kg\"", 12.34, "12,3 kg"},
        FormatCase{"hash_fraction_trims_zeros", "#.##", 2.5, "2,5"},
        FormatCase{"hash_integer_zero_prints_nothing", "#.##", 0.5, ",5"},
        FormatCase{"leading_zeros", "000", 5.0, "005"},
        FormatCase{"more_digits_than_placeholders", "0", 123456.0, "123456"},
        FormatCase{"thousands_comma_after_digits", "0,", 1234567.0, "1.234.567"},
        FormatCase{"integer_value", "#,0.00", qint64(1234), "1.234,00"},
        FormatCase{"null_prints_nothing", "#,0.00", QVariant(), ""},
        FormatCase{"empty_text_prints_nothing", "#,0.00", QString(), ""},
        FormatCase{"text_prints_as_is", "#,0.00", QStringLiteral("abc"), "abc"},
        FormatCase{"no_pattern_integer", "", 42.0, "42"},
        FormatCase{"no_pattern_fraction", "", 1234.5, "1234,5"}),
    [](const auto &info) { return std::string(info.param.name); });

// The letters mm mean the month, except after hours, where they mean minutes: "dd/mm/yyyy hh:mm"
// gives 05/03/2024 14:07. Without a pattern the time is left out when it is midnight.
INSTANTIATE_TEST_SUITE_P(
    Dates, DisplayFormatTable,
    ::testing::Values(
        FormatCase{"day_month_year", "dd/mm/yyyy", afternoon, "05/03/2024"},
        FormatCase{"minutes_after_hours", "dd/mm/yyyy hh:mm", afternoon, "05/03/2024 14:07"},
        FormatCase{"short_forms", "d/m/yy", afternoon, "5/3/24"},
        FormatCase{"seconds_and_milliseconds", "hh:nn:ss.zzz", afternoon, "14:07:09.045"},
        FormatCase{"quoted_text", "\"dia\" dd", afternoon, "dia 05"},
        FormatCase{"date_value", "dd/mm/yyyy", QDate(1999, 12, 31), "31/12/1999"},
        FormatCase{"null_date", "dd/mm/yyyy", QVariant(QMetaType(QMetaType::QDateTime)), ""},
        FormatCase{"invalid_date", "dd/mm/yyyy", QDateTime(), ""},
        FormatCase{"no_pattern_midnight", "", QDateTime(QDate(2024, 1, 2), QTime(0, 0)),
                   "02/01/2024"},
        FormatCase{"no_pattern_with_time", "", afternoon, "05/03/2024 14:07:09"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DisplayFormat, separatorsFollowTheSettings)
{
    base::useLocaleSeparators(QStringLiteral("en_US"));
    EXPECT_EQ(DisplayFormat(QStringLiteral("#,0.00;-#,0.00")).formatNumber(-1234.5),
              QStringLiteral("-1,234.50"));
    // Also puts back the separators that the table tests use, as the setting outlives this test.
    base::useLocaleSeparators(QStringLiteral("pt_BR"));
    EXPECT_EQ(DisplayFormat(QStringLiteral("#,0.00;-#,0.00")).formatNumber(-1234.5),
              QStringLiteral("-1.234,50"));
}

} // namespace
