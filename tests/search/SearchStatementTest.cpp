#include "search/SearchStatement.h"

#include "db/Query.h"

#include <gtest/gtest.h>

namespace {

struct PredicadoCase
{
    const char *name;
    QString operador;
    QString valor;
    QString expected;
};

void PrintTo(const PredicadoCase &c, std::ostream *os)
{
    *os << c.name;
}

class PredicadoTest : public ::testing::TestWithParam<PredicadoCase>
{
};

TEST_P(PredicadoTest, BuildsOneQuotedLiteral)
{
    const PredicadoCase &c = GetParam();
    EXPECT_EQ(search::Predicado(c.operador, c.valor), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PredicadoTest,
    ::testing::Values(PredicadoCase{"ContendoTrimmed", "Contendo", "  carne ", "LIKE '%carne%' "},
                      PredicadoCase{"Iniciado", "Iniciado", "PIC", "LIKE 'PIC%' "},
                      PredicadoCase{"Finalizado", "Finalizado", "NHA", "LIKE '%NHA' "},
                      PredicadoCase{"EmptyContendoMatchesAnyText", "Contendo", "", "LIKE '%%' "},
                      PredicadoCase{"QuoteDoubled", "=", "D'AGUA", "= 'D''AGUA' "},
                      PredicadoCase{"InjectionStaysALiteral", "=", "x' OR '1'='1",
                                    "= 'x'' OR ''1''=''1' "},
                      PredicadoCase{"QuoteInPattern", "Contendo", "'", "LIKE '%''%' "},
                      PredicadoCase{"Comparison", "<>", " 5 ", "<> '5' "},
                      PredicadoCase{"GreaterOrEqual", ">=", "10", ">= '10' "},
                      PredicadoCase{"WordsCompareExactly", "contendo", "x", "contendo 'x' "}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SearchStatementTest, ColumnNamesKeepTheirQuotesInside)
{
    EXPECT_EQ(search::quoteColumn(QStringLiteral("Descrição")), QStringLiteral("\"Descrição\""));
    EXPECT_EQ(search::quoteColumn(QStringLiteral("A\"B")), QStringLiteral("\"A\"\"B\""));
    EXPECT_EQ(search::quoteColumn(QStringLiteral("x\") OR (1=1")),
              QStringLiteral("\"x\"\") OR (1=1\""));
}

TEST(SearchStatementTest, CaseRules)
{
    using search::CaseRule;
    EXPECT_EQ(search::whereLine("Descrição", "Contendo", "carne ação", CaseRule::Maiuscula),
              QStringLiteral("WHERE Upper(\"Descrição\") LIKE '%CARNE AÇÃO%' "));
    EXPECT_EQ(search::whereLine("NOME", "Iniciado", "PiC", CaseRule::Minuscula),
              QStringLiteral("WHERE Lower(\"NOME\") LIKE 'pic%' "));
    EXPECT_EQ(search::whereLine("Có\"d", "=", "PiC", CaseRule::Identico),
              QStringLiteral("WHERE \"Có\"\"d\" = 'PiC' "));
}

TEST(SearchStatementTest, FilterAndOrderReplaceEachOtherNever)
{
    db::SqlLines sql;
    search::buildStatement(sql, QStringLiteral("select a\nfrom t order by a"), QString());
    const QStringList wrapped{"SELECT * FROM (", "select a\nfrom t order by a", ")",
                              "/* Clausula WHERE */", "/* Clausula ORDER BY */"};
    EXPECT_EQ(sql.lines(), wrapped);

    search::setWhereLine(sql, QStringLiteral("WHERE w1"));
    search::setWhereLine(sql, QStringLiteral("WHERE w2"));
    QStringList filtered = wrapped.mid(0, 4);
    filtered << "WHERE w2" << wrapped[4];
    EXPECT_EQ(sql.lines(), filtered);

    search::setOrderBy(sql, QStringLiteral("A\"B"));
    search::setOrderBy(sql, QStringLiteral("Código"));
    QStringList ordered = wrapped.mid(0, 4);
    ordered << "WHERE w2" << wrapped[4] << "ORDER BY \"Código\"";
    EXPECT_EQ(sql.lines(), ordered);

    search::setWhereLine(sql, QStringLiteral("WHERE w3"));
    ordered[4] = "WHERE w3";
    EXPECT_EQ(sql.lines(), ordered);
}

TEST(SearchStatementTest, InitialOrderIsTrimmedAndQuoted)
{
    db::SqlLines sql;
    search::buildStatement(sql, QStringLiteral("select 1 x from dual"), QStringLiteral(" A\"B "));
    ASSERT_EQ(sql.count(), 6);
    EXPECT_EQ(sql[5], QStringLiteral("ORDER BY \"A\"\"B\""));
    search::buildStatement(sql, QStringLiteral("select 1 x from dual"), QStringLiteral("   "));
    EXPECT_EQ(sql.count(), 5);
}

} // namespace
