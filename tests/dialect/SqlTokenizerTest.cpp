/*
 * Checks how SQL text is split into tokens and how names and strings are unquoted and quoted. The
 * table cases turn the token list into a short text for comparison and then join the token texts
 * again, which must give back the input, blanks and comments included. The remaining tests cover
 * doubled quotes and a literal with no closing quote.
 */
#include "hostdb/SqlTokenizer.h"

#include <gtest/gtest.h>

using hostdb::SqlToken;

namespace {

QString kinds(const std::vector<SqlToken> &tokens)
{
    // Indexed by the token's kind, so the letters must stay in the order of that enum. Space
    // tokens are left out of the result; the joined text in the test below covers them.
    static const char *names[] = {"_", "C", "W", "Q", "S", "N", "Y", "M", "B"};
    QString out;
    for (const SqlToken &t : tokens) {
        if (t.kind == SqlToken::Space)
            continue;
        if (!out.isEmpty())
            out += u' ';
        out += QLatin1String(names[t.kind]) + u':' + t.text;
    }
    return out;
}

struct TokenCase
{
    const char *name;
    const char *sql;
    const char *expected; // significant tokens as kind:text, kinds W word, Q quoted name,
                          // S string, N number, Y symbol, M mark, B bind, C comment
};

void PrintTo(const TokenCase &c, std::ostream *os)
{
    *os << c.name;
}

class TokenizeSql : public testing::TestWithParam<TokenCase>
{
};

TEST_P(TokenizeSql, splitsIntoTokens)
{
    const QString sql = QString::fromUtf8(GetParam().sql);
    const std::vector<SqlToken> tokens = hostdb::tokenizeSql(sql);
    EXPECT_EQ(kinds(tokens), QString::fromUtf8(GetParam().expected));
    QString again;
    for (const SqlToken &t : tokens)
        again += t.text;
    EXPECT_EQ(again, sql) << "the tokens must give back the text";
}

// A literal or comment that is never closed runs to the end of the text as one token. A line
// comment stops before its newline, so the d after it is a word again.
const TokenCase tokenCases[] = {
    {"dotted_names", "a.b_1$#", "W:a Y:. W:b_1$#"},
    {"accented_identifier", "descrição", "W:descrição"},
    {"quoted_name_with_doubled_quote", "\"Código \"\"X\"\"\" x", "Q:\"Código \"\"X\"\"\" W:x"},
    {"string_with_doubled_quote", "'D''AGUA'||'x'", "S:'D''AGUA' Y:|| S:'x'"},
    {"numbers", "1 1.5 .5 1e-3 2E+4 3.", "N:1 N:1.5 N:.5 N:1e-3 N:2E+4 N:3."},
    {"two_char_operators", "a:=b<>c!=d<=e>=f=>g",
     "W:a Y::= W:b Y:<> W:c Y:!= W:d Y:<= W:e Y:>= W:f Y:=> W:g"},
    {"single_char_operators", "(a+b)*c/d,e;f-g",
     "Y:( W:a Y:+ W:b Y:) Y:* W:c Y:/ W:d Y:, W:e Y:; W:f Y:- W:g"},
    {"marks_and_binds", "? ?12 :id_inventario :1", "M:? M:?12 B::id_inventario B::1"},
    {"program_number_comment", "select /*PRG #8266*/ 1", "W:select C:/*PRG #8266*/ N:1"},
    {"line_comment", "a -- b 'c\nd", "W:a C:-- b 'c W:d"},
    {"minus_is_not_comment", "a - -1", "W:a Y:- Y:- N:1"},
    {"unterminated_string", "x = 'abc", "W:x Y:= S:'abc"},
    {"unterminated_comment", "x /* abc", "W:x C:/* abc"},
    {"unknown_characters", "a @ [b] `c`", "W:a Y:@ Y:[ W:b Y:] Q:`c`"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TokenizeSql, testing::ValuesIn(tokenCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SqlTokenizer, unquotesNamesAndStrings)
{
    // Blanks are tokens too, so the three quoted pieces sit at 0, 2 and 4.
    const auto tokens = hostdb::tokenizeSql(u"\"Código \"\"X\"\"\" 'D''AGUA' 'open");
    EXPECT_EQ(hostdb::unquoteSql(tokens[0]), QStringLiteral("Código \"X\""));
    EXPECT_EQ(hostdb::unquoteSql(tokens[2]), QStringLiteral("D'AGUA"));
    EXPECT_FALSE(tokens[4].terminated);
    EXPECT_EQ(hostdb::unquoteSql(tokens[4]), QStringLiteral("open"));
}

TEST(SqlTokenizer, quotesLiteralsSafely)
{
    // The quote inside is doubled, so it stays part of the literal and does not end it before the
    // ") --".
    EXPECT_EQ(hostdb::quoteSqlString(u"x') --"), QStringLiteral("'x'') --'"));
    EXPECT_EQ(hostdb::quoteSqlString(u""), QStringLiteral("''"));
}

} // namespace
