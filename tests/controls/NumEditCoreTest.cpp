/*
 * Checks NumEditCore, the text logic of a numeric edit, without a widget: reading text as a
 * number, writing and drawing values, checking a range and handling keys. Most cases are table
 * rows run through one parameterized test per topic. A key passes filterKeystroke() first and
 * typeKey() after it, both working on the same EditState, which the tests write and compare in the
 * notation of EditStateNotation.h. The separators are a shared setting that outlasts a test, so
 * the fixtures that depend on them set pt_BR before each one.
 */
#include "EditStateNotation.h"

#include "base/FormatSettings.h"
#include "forms/controls/NumEditCore.h"

#include <gtest/gtest.h>
#include <limits>

using controlstest::notation;
using controlstest::state;
using forms::EditState;
using forms::NumEditCore;
namespace numkey = forms::numkey;

namespace {

// For the single tests that need comma as decimal separator and dot for thousands, whatever the
// test before them left set.
class PtBr : public ::testing::Test
{
protected:
    void SetUp() override { base::useLocaleSeparators(QStringLiteral("pt_BR")); }
};

// ---- Parsing -------------------------------------------------------------------------------

struct ParseRow
{
    // Becomes part of the test's name through the lambda at the end of the table, so it must be
    // unique there and hold just letters, digits and underscores.
    const char *name;
    const char16_t *text;
    double value;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of the
// struct's raw bytes.
void PrintTo(const ParseRow &row, std::ostream *os)
{
    *os << row.name;
}

class Parse : public ::testing::TestWithParam<ParseRow>
{
protected:
    void SetUp() override { base::useLocaleSeparators(QStringLiteral("pt_BR")); }
};

TEST_P(Parse, ReadsTheValue)
{
    // The comparison allows a few units in the last place, so a fraction put together from digits
    // need not match the literal bit for bit.
    EXPECT_DOUBLE_EQ(NumEditCore::textToValue(QString::fromUtf16(GetParam().text)),
                     GetParam().value);
}

// Unreadable characters are skipped, not refused: 1a2b,c3 reads as 12.3. Just the first comma
// counts, so 12,3,4 is 12.34, and a minus counts only as the very first character, so a space
// before it makes -5 read as 5. Text without digits is 0. The long run of nines is beyond a
// double's range and must give the largest finite value, not infinity.
INSTANTIATE_TEST_SUITE_P(
    NumEditCore, Parse,
    ::testing::Values(ParseRow{"empty", u"", 0}, ParseRow{"letters", u"abc", 0},
                      ParseRow{"lone_minus", u"-", 0}, ParseRow{"negative_fraction", u"-0,5", -0.5},
                      ParseRow{"thousands_skipped", u"1.234,56", 1234.56},
                      ParseRow{"second_separator_skipped", u"12,3,4", 12.34},
                      ParseRow{"minus_not_first_ignored", u" -5", 5},
                      ParseRow{"trailing_minus_ignored", u"5-", 5},
                      ParseRow{"two_minus_signs", u"--5", -5}, ParseRow{"separator_only", u",", 0},
                      ParseRow{"junk_between_digits", u"1a2b,c3", 12.3},
                      ParseRow{"huge_integer_reads_largest",
                               u"9999999999999999999999999999999999999999999999999999999999999999"
                               u"9999999999999999999999999999999999999999999999999999999999999999"
                               u"9999999999999999999999999999999999999999999999999999999999999999"
                               u"9999999999999999999999999999999999999999999999999999999999999999"
                               u"9999999999999999999999999999999999999999999999999999999999999999",
                               std::numeric_limits<double>::max()}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Writing and display -------------------------------------------------------------------

struct FormatRow
{
    const char *name;
    double value;
    int decimals;
    const char *fixed;     // the text a write of the value puts into the edit
    const char *separated; // what the unfocused control draws with ShowSeparator
};

void PrintTo(const FormatRow &row, std::ostream *os)
{
    *os << row.name;
}

class Format : public ::testing::TestWithParam<FormatRow>
{
protected:
    void SetUp() override { base::useLocaleSeparators(QStringLiteral("pt_BR")); }
};

TEST_P(Format, WritesFixedTextAndDrawsSeparators)
{
    NumEditCore core;
    core.setDecimals(GetParam().decimals);
    const QString fixed = core.valueToText(GetParam().value);
    EXPECT_EQ(fixed, QString::fromLatin1(GetParam().fixed));
    EXPECT_EQ(core.displayText(fixed, true), QString::fromLatin1(GetParam().separated));
    // Equal here because the written text already has all its decimals; a shorter text would be
    // filled up, as 1234 is to 1234,00 in the last test below.
    EXPECT_EQ(core.displayText(fixed, false), fixed);
}

// Halves round away from zero, judged on the decimal number as typed: 2.675 is stored slightly
// below that value in binary, yet must give 2,68. A carry may add a digit and with it a separator,
// as 999.995 becomes 1.000,00. A negative value that rounds to zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    NumEditCore, Format,
    ::testing::Values(FormatRow{"typed_1234", 1234, 2, "1234,00", "1.234,00"},
                      FormatRow{"millions", 1234567.891, 2, "1234567,89", "1.234.567,89"},
                      FormatRow{"negative", -1234.5, 2, "-1234,50", "-1.234,50"},
                      FormatRow{"below_a_thousand", 123, 2, "123,00", "123,00"},
                      FormatRow{"exact_thousand_no_decimals", 1000, 0, "1000", "1.000"},
                      FormatRow{"half_rounds_up_to_integer", 12.75, 0, "13", "13"},
                      FormatRow{"one_decimal", 12.26, 1, "12,3", "12,3"},
                      FormatRow{"decimal_half_as_typed", 2.675, 2, "2,68", "2,68"},
                      FormatRow{"half_away_from_zero", 0.5, 0, "1", "1"},
                      FormatRow{"negative_half_away_from_zero", -0.5, 0, "-1", "-1"},
                      FormatRow{"carry_into_new_digit", 999.995, 2, "1000,00", "1.000,00"},
                      FormatRow{"rounds_to_zero_has_no_sign", -0.001, 2, "0,00", "0,00"},
                      FormatRow{"small_fraction", 0.05, 1, "0,1", "0,1"},
                      FormatRow{"large_integer", 1e20, 0, "100000000000000000000",
                                "100.000.000.000.000.000.000"},
                      FormatRow{"many_decimals", 1.5, 6, "1,500000", "1,500000"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PtBr, NotANumberWritesZero)
{
    NumEditCore core;
    // The two decimals come from a new core's default, since none are set here.
    EXPECT_EQ(core.valueToText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("0,00"));
}

// Uses no fixture: it sets en_US itself and puts pt_BR back at the end, because the setting would
// otherwise carry over into later tests.
TEST(NumEditCore, SeparatorsFollowTheNumberSettings)
{
    base::useLocaleSeparators(QStringLiteral("en_US"));
    NumEditCore core;
    EXPECT_DOUBLE_EQ(NumEditCore::textToValue(QStringLiteral("1,234.56")), 1234.56);
    // Drawing also fills the decimals up, from one to two.
    EXPECT_EQ(core.displayText(QStringLiteral("1234.5"), true), QStringLiteral("1,234.50"));
    EditState s = state(QStringLiteral("12|"));
    bool beep = false;
    // Comma is the thousands separator here, yet as a key it still means the decimal separator and
    // comes back as a dot.
    EXPECT_EQ(core.filterKeystroke(s, u',', beep), QChar(u'.'));
    base::useLocaleSeparators(QStringLiteral("pt_BR"));
}

// ---- Range check ---------------------------------------------------------------------------

struct RangeRow
{
    const char *name;
    double minValue, maxValue, value;
    bool passes;
};

void PrintTo(const RangeRow &row, std::ostream *os)
{
    *os << row.name;
}

// Needs no separators set, as it compares numbers and no text.
class Range : public ::testing::TestWithParam<RangeRow>
{
};

TEST_P(Range, ChecksBothBoundsOnceOneIsSet)
{
    NumEditCore core;
    core.setMinValue(GetParam().minValue);
    core.setMaxValue(GetParam().maxValue);
    EXPECT_EQ(core.inRange(GetParam().value), GetParam().passes);
}

// Bounds are inclusive, and 0 for both means no check, so -1e9 passes. Once either differs from 0
// both apply, and the other one is a real 0: with minimum 5 and maximum 0 even 5 fails, being
// above 0, while -5 to 0 accepts -3 and rejects 1.
INSTANTIATE_TEST_SUITE_P(NumEditCore, Range,
                         ::testing::Values(RangeRow{"below_min", 1, 10, 0, false},
                                           RangeRow{"above_max", 1, 10, 11, false},
                                           RangeRow{"at_min", 1, 10, 1, true},
                                           RangeRow{"at_max", 1, 10, 10, true},
                                           RangeRow{"min_only_value_at_min", 5, 0, 5, false},
                                           RangeRow{"min_only_value_zero", 5, 0, 0, false},
                                           RangeRow{"no_bounds", 0, 0, -1e9, true},
                                           RangeRow{"negative_range_inside", -5, 0, -3, true},
                                           RangeRow{"negative_range_above", -5, 0, 1, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Keystrokes ----------------------------------------------------------------------------

struct KeyRow
{
    const char *name;
    int decimals;
    // Text, caret and selection in one string; the expected state is written the same way, so a
    // single comparison covers all three.
    const char16_t *before;
    // Control keys arrive as character codes too, such as 0x1a for Ctrl+Z.
    char16_t key;
    const char16_t *after;
    // A refused key beeps and leaves the state untouched, as a digit in front of the minus sign
    // does. A key that merely has no effect stays silent, such as minus on 0,00.
    bool beeps;
};

void PrintTo(const KeyRow &row, std::ostream *os)
{
    *os << row.name;
}

class Keystroke : public ::testing::TestWithParam<KeyRow>
{
protected:
    void SetUp() override { base::useLocaleSeparators(QStringLiteral("pt_BR")); }
};

// Runs the four steps and then the edit's own handling, as the control does.
TEST_P(Keystroke, LeavesTextAndCaret)
{
    const KeyRow &row = GetParam();
    NumEditCore core;
    core.setDecimals(row.decimals);
    EditState s = state(QString::fromUtf16(row.before));
    bool beep = false;
    // The filter may change the state by itself, as when minus flips the sign and the caret keeps
    // its place among the digits. What it returns is the key still to be typed, possibly a
    // different one (dot turns into comma), or null when nothing is left to do.
    const QChar key = core.filterKeystroke(s, QChar(row.key), beep);
    QString clipboard;
    if (!key.isNull())
        NumEditCore::typeKey(s, key, clipboard, 32767);
    EXPECT_EQ(notation(s), QString::fromUtf16(row.after));
    EXPECT_EQ(beep, row.beeps);
}

// With two decimals present, a digit typed among them pushes the last one out: 5 in 12,|34 gives
// 12,5|3, but at the end it is refused. A separator typed inside digits splits them and cuts the
// rest to the allowed decimals, so 12|345 becomes 12,|34. Over a partial selection it goes in at
// the selection's start and the selected digits stay: 1[2]345 is split as 1,2345 and cut to 1,|23.
// If all text is selected, a digit, minus or separator replaces it.
INSTANTIATE_TEST_SUITE_P(
    NumEditCore, Keystroke,
    ::testing::Values(
        KeyRow{"digit_typed", 2, u"12|", u'3', u"123|", false},
        KeyRow{"digit_replaces_all_selected", 2, u"[12,50]", u'7', u"7|", false},
        KeyRow{"dot_types_comma", 2, u"12|", u'.', u"12,|", false},
        KeyRow{"comma_with_no_decimals_beeps", 0, u"12|", u',', u"12|", true},
        KeyRow{"dot_with_no_decimals_beeps", 0, u"12|", u'.', u"12|", true},
        KeyRow{"letter_beeps", 2, u"12|", u'a', u"12|", true},
        KeyRow{"space_beeps", 2, u"12|", u' ', u"12|", true},
        KeyRow{"enter_beeps", 2, u"12|", numkey::Enter, u"12|", true},
        KeyRow{"ctrl_z_beeps", 2, u"12|", 0x1a, u"12|", true},
        // Full decimal part.
        KeyRow{"full_decimals_caret_at_end_beeps", 2, u"12,34|", u'5', u"12,34|", true},
        KeyRow{"full_decimals_after_comma_shifts_right", 2, u"12,|34", u'5', u"12,5|3", false},
        KeyRow{"full_decimals_middle_drops_last", 2, u"12,3|4", u'9', u"12,39|", false},
        KeyRow{"full_decimals_before_comma_types", 2, u"12|,34", u'5', u"125|,34", false},
        KeyRow{"full_decimals_backspace_at_end", 2, u"12,34|", numkey::Backspace, u"12,3|", false},
        KeyRow{"full_decimals_backspace_inside_keeps_last", 2, u"12,3|4", numkey::Backspace,
               u"12,|4", false},
        KeyRow{"full_decimals_copy_inside_keeps_text", 2, u"12,3|4", numkey::CtrlC, u"12,3|4",
               false},
        KeyRow{"full_decimals_selection_replaced", 2, u"12,[3]4", u'9', u"12,9|4", false},
        KeyRow{"decimals_not_full_types", 2, u"12,3|", u'4', u"12,34|", false},
        KeyRow{"no_decimals_digit_after_pasted_comma_beeps", 0, u"1,|", u'5', u"1,|", true},
        // Sign.
        KeyRow{"minus_makes_negative", 2, u"12,5|0", u'-', u"-12,5|0", false},
        KeyRow{"minus_makes_positive", 2, u"-12,5|0", u'-', u"12,5|0", false},
        KeyRow{"minus_on_zero_changes_nothing", 2, u"0,0|0", u'-', u"0,0|0", false},
        KeyRow{"minus_with_all_selected_replaces", 2, u"[12,50]", u'-', u"-|", false},
        KeyRow{"minus_on_empty_text_typed", 2, u"|", u'-', u"-|", false},
        KeyRow{"minus_collapses_partial_selection", 2, u"1[2,]50", u'-', u"-1|2,50", false},
        KeyRow{"minus_before_minus_toggles", 2, u"|-12,50", u'-', u"|12,50", false},
        KeyRow{"digit_before_minus_beeps", 2, u"|-12,50", u'5', u"|-12,50", true},
        KeyRow{"backspace_before_minus_beeps", 2, u"|-12,50", numkey::Backspace, u"|-12,50", true},
        KeyRow{"digit_over_selected_minus_types", 2, u"[-1]2,50", u'7', u"7|2,50", false},
        // Separator.
        KeyRow{"separator_again_moves_caret_behind_it", 2, u"|12,34", u',', u"12,|34", false},
        KeyRow{"separator_inside_digits_keeps_decimals", 2, u"12|345", u',', u"12,|34", false},
        KeyRow{"separator_near_end_typed", 2, u"123|4", u',', u"123,|4", false},
        KeyRow{"separator_with_all_selected_replaces", 2, u"[12,34]", u',', u",|", false},
        KeyRow{"separator_over_partial_selection_cuts", 2, u"1[2]345", u',', u"1,|23", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PtBr, ClipboardKeysCopyCutAndPasteUnfiltered)
{
    NumEditCore core;
    QString clipboard;
    bool beep = false;

    EditState s = state(QStringLiteral("1[23]4"));
    // The filter call is an argument, so it has finished with the state before typeKey() starts.
    // Clipboard keys pass through it unchanged, which is why no null check is needed.
    NumEditCore::typeKey(s, core.filterKeystroke(s, numkey::CtrlC, beep), clipboard, 32767);
    EXPECT_EQ(notation(s), QStringLiteral("1[23]4"));
    EXPECT_EQ(clipboard, QStringLiteral("23"));

    // A marker text: it would be lost if copying without a selection wrote an empty string.
    clipboard = QStringLiteral("x");
    s = state(QStringLiteral("1|4"));
    NumEditCore::typeKey(s, core.filterKeystroke(s, numkey::CtrlC, beep), clipboard, 32767);
    EXPECT_EQ(clipboard, QStringLiteral("x")) << "copying nothing keeps the clipboard";

    // The clipboard still holds the marker, so finding 23 there proves that the cut wrote it.
    s = state(QStringLiteral("1[23]4"));
    NumEditCore::typeKey(s, core.filterKeystroke(s, numkey::CtrlX, beep), clipboard, 32767);
    EXPECT_EQ(notation(s), QStringLiteral("1|4"));
    EXPECT_EQ(clipboard, QStringLiteral("23"));

    // Pasting takes the first line only, lets letters and extra commas in, and does not push out
    // the last decimal as a typed digit would.
    clipboard = QStringLiteral("a,b,9\nsecond line");
    s = state(QStringLiteral("12,3|4"));
    NumEditCore::typeKey(s, core.filterKeystroke(s, numkey::CtrlV, beep), clipboard, 32767);
    EXPECT_EQ(notation(s), QStringLiteral("12,3a,b,9|4"));
    EXPECT_FALSE(beep);
    // Reading skips the letters and the later commas, leaving 12,394. All three decimals count,
    // although the core is set to two.
    EXPECT_DOUBLE_EQ(NumEditCore::textToValue(s.text), 12.394);
}

TEST_F(PtBr, TypingStopsAtMaximumLength)
{
    EditState s = state(QStringLiteral("12|"));
    QString clipboard = QStringLiteral("3456");
    // The limit of 4 leaves room for two more characters, so the paste is cut to 34 and not
    // dropped whole.
    NumEditCore::typeKey(s, numkey::CtrlV, clipboard, 4);
    EXPECT_EQ(notation(s), QStringLiteral("1234|"));
    // At the limit a typed digit is ignored.
    NumEditCore::typeKey(s, u'7', clipboard, 4);
    EXPECT_EQ(notation(s), QStringLiteral("1234|"));
}

TEST_F(PtBr, TypingDigitsThenLeavingShowsSeparatedValue)
{
    NumEditCore core;
    EditState s = state(QStringLiteral("|"));
    QString clipboard;
    // Digits go in one at a time through filter and edit, as a user would type them; the thousands
    // separator must not show up in the text itself, only in what is drawn.
    for (const QChar c : QStringLiteral("1234")) {
        bool beep = false;
        NumEditCore::typeKey(s, core.filterKeystroke(s, c, beep), clipboard, 32767);
        ASSERT_FALSE(beep);
    }
    EXPECT_EQ(s.text, QStringLiteral("1234"));
    EXPECT_EQ(core.displayText(s.text, true), QStringLiteral("1.234,00"));
    EXPECT_EQ(core.displayText(s.text, false), QStringLiteral("1234,00"));
}

} // namespace
