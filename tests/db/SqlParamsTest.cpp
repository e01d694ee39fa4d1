/*
 * Checks db::parseParams, which turns named parameters into '?' marks and lists their names. A
 * table of cases covers where a colon does or does not start a parameter; a separate test covers
 * how repeated names are merged.
 */
#include "db/SqlParams.h"

#include <gtest/gtest.h>

namespace {

struct ParamCase
{
    const char *name;
    const char *sql;
    const char *text;  // expected text with '?' marks
    // One name for each '?', in order and spelled as at that place, so repeats stay: "Id,ID,b".
    const char *marks; // expected mark names, comma separated
};

// Text in literals, quoted identifiers and comments must come back unchanged, doubled quotes
// included. The line comment case also shows that parameters count again after the line break.
const ParamCase kCases[] = {
    {"plain", "select * from t where a = :a", "select * from t where a = ?", "a"},
    {"repeated and case-insensitive", "x = :Id or y = :ID or z = :b", "x = ? or y = ? or z = ?",
     "Id,ID,b"},
    {"numeric name", "where k = :1 and j = :2", "where k = ? and j = ?", "1,2"},
    {"inside string literal", "select ':a', 'it''s :b' from t where c = :c",
     "select ':a', 'it''s :b' from t where c = ?", "c"},
    {"inside quoted identifier", "select \"x:y\" from t where \"a\"\"b:c\" = :d",
     "select \"x:y\" from t where \"a\"\"b:c\" = ?", "d"},
    {"line comment", "select 1 -- :no\n, :yes from t", "select 1 -- :no\n, ? from t", "yes"},
    {"block comment", "select /* :no\n :nope */ :yes", "select /* :no\n :nope */ ?", "yes"},
    {"assignment and cast are not parameters", "begin x := 1; y::int; end;",
     "begin x := 1; y::int; end;", ""},
    {"name with underscore and digits", "where a = :p_tabela_preco_2 )", "where a = ? )",
     "p_tabela_preco_2"},
    {"unterminated literal is kept", "select ':a", "select ':a", ""},
    {"parameter right after parenthesis", "f(:id_inventario )", "f(? )", "id_inventario"},
};

class SqlParamsTest : public ::testing::TestWithParam<ParamCase>
{
};

TEST_P(SqlParamsTest, ReplacesMarksOutsideLiteralsAndComments)
{
    const ParamCase &c = GetParam();
    const db::ParsedStatement parsed = db::parseParams(QString::fromUtf8(c.sql));
    EXPECT_EQ(parsed.text, QString::fromUtf8(c.text));
    EXPECT_EQ(parsed.markNames.join(u','), QString::fromUtf8(c.marks));
}

INSTANTIATE_TEST_SUITE_P(Cases, SqlParamsTest, ::testing::ValuesIn(kCases), [](const auto &info) {
    // gtest accepts only letters, digits and underscores here, so "numeric name" becomes
    // "numeric_name". Names must still differ after that.
    std::string name = info.param.name;
    for (char &ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST(SqlParams, DistinctNamesKeepFirstSpelling)
{
    const db::ParsedStatement parsed =
        db::parseParams(QStringLiteral(":p_custo :P_CUSTO :x :p_custo"));
    // Four marks but two names: :P_CUSTO and the last :p_custo fall under the first spelling.
    EXPECT_EQ(parsed.names, (QStringList{QStringLiteral("p_custo"), QStringLiteral("x")}));
    EXPECT_EQ(parsed.markNames.size(), 4);
}

} // namespace
