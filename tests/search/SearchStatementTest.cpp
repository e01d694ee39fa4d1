/*
 * Checks the text builders behind the search dialogs as plain string functions, without a
 * database. Predicado() and quoteColumn() make the quoted pieces, whereLine() joins them under a
 * case rule or a day comparison, and typedDate() reads the dates it needs. buildStatement() wraps
 * a caller's query, after which setWhereLine() and setOrderBy() each fill their own place in the
 * wrapper. Expected texts are compared exactly, trailing spaces included.
 */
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

// GoogleTest finds this by argument type and prints the case's name in failures instead of its raw
// bytes.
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

// Three operator words become LIKE patterns; anything else passes through as the operator itself,
// which is why lower-case "contendo" comes out unchanged. The value is trimmed and its apostrophes
// doubled, so "D'AGUA" turns into 'D''AGUA' and stays one literal.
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

// Inside a quoted SQL name a double quote is written twice. A name such as A"B thus stays one
// identifier and cannot end early.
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
    // The rule must treat both sides alike: Upper() wraps the column and the typed text is
    // upper-cased too, accents included. Identico leaves both as they are.
    EXPECT_EQ(search::whereLine("Descrição", "Contendo", "carne ação", CaseRule::Maiuscula),
              QStringLiteral("WHERE Upper(\"Descrição\") LIKE '%CARNE AÇÃO%' "));
    EXPECT_EQ(search::whereLine("NOME", "Iniciado", "PiC", CaseRule::Minuscula),
              QStringLiteral("WHERE Lower(\"NOME\") LIKE 'pic%' "));
    EXPECT_EQ(search::whereLine("Có\"d", "=", "PiC", CaseRule::Identico),
              QStringLiteral("WHERE \"Có\"\"d\" = 'PiC' "));
}

TEST(SearchStatementTest, TypedDatesReadAsPeopleWriteThem)
{
    // The day comes first and both separators must be the same, so "15/04-2024" is no date.
    // Two-digit years split at 50: 49 gives 2049 and 50 gives 1950. Years of three digits are
    // refused, as are days missing from the calendar, such as 29/02/2023.
    const struct
    {
        const char *text;
        QDate date; // invalid: no date
    } cases[] = {
        {"15/04/2024", QDate(2024, 4, 15)},
        {"15/4/2024", QDate(2024, 4, 15)},
        {"15-04-2024", QDate(2024, 4, 15)},
        {" 5.4.2024 ", QDate(2024, 4, 5)},
        {"15/04/24", QDate(2024, 4, 15)},
        {"15/04/49", QDate(2049, 4, 15)},
        {"15/04/50", QDate(1950, 4, 15)},
        {"15/04/99", QDate(1999, 4, 15)},
        {"29/02/2024", QDate(2024, 2, 29)},
        {"29/02/2023", {}},
        {"32/01/2024", {}},
        {"15/13/2024", {}},
        {"15/04-2024", {}},
        {"2024", {}},
        {"15/04/202", {}},
        {"15/04", {}},
        {"abc", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(search::typedDate(QString::fromUtf8(c.text)), c.date) << c.text;
}

// "=", "<" and ">" on a date column compare days whatever the case rule; the patterns keep
// comparing the date's text.
TEST(SearchStatementTest, DateColumnsCompareDays)
{
    using search::CaseRule;
    using search::ColumnKind;
    for (const CaseRule rule : {CaseRule::Maiuscula, CaseRule::Minuscula, CaseRule::Identico}) {
        // TRUNC drops the time of day, so a row stamped in the afternoon still equals its date.
        // The typed text is rewritten to match the fixed mask: "15/4/24" becomes 15/04/2024.
        EXPECT_EQ(search::whereLine("Data", "<", "15/4/24", rule, ColumnKind::Date),
                  QStringLiteral("WHERE TRUNC(\"Data\") < TO_DATE('15/04/2024', 'DD/MM/YYYY') "));
        EXPECT_EQ(search::whereLine("Da'ta", "<>", "1-2-2024", rule, ColumnKind::Date),
                  QStringLiteral("WHERE TRUNC(\"Da'ta\") <> TO_DATE('01/02/2024', 'DD/MM/YYYY') "));
    }
    // Patterns accept part of a date, since "15/04" is only compared as text. A comparison needs a
    // complete one, so "2024" with "=" below throws instead of producing a statement.
    EXPECT_EQ(search::whereLine("Data", "Iniciado", "15/04", CaseRule::Maiuscula, ColumnKind::Date),
              QStringLiteral("WHERE Upper(\"Data\") LIKE '15/04%' "));
    EXPECT_EQ(search::whereLine("Data", "Contendo", "04", CaseRule::Identico, ColumnKind::Date),
              QStringLiteral("WHERE \"Data\" LIKE '%04%' "));
    EXPECT_THROW(search::whereLine("Data", "=", "2024", CaseRule::Maiuscula, ColumnKind::Date),
                 std::invalid_argument);
}

TEST(SearchStatementTest, FilterAndOrderReplaceEachOtherNever)
{
    db::SqlLines sql;
    search::buildStatement(sql, QStringLiteral("select a\nfrom t order by a"), QString());
    // The caller's query stays one entry, line break and inner ORDER BY included. Being a
    // subquery, it lets the outer filter and order use its result columns by name. The two comment
    // lines mark where those clauses go.
    const QStringList wrapped{"SELECT * FROM (", "select a\nfrom t order by a", ")",
                              "/* Clausula WHERE */", "/* Clausula ORDER BY */"};
    EXPECT_EQ(sql.lines(), wrapped);

    search::setWhereLine(sql, QStringLiteral("WHERE w1"));
    search::setWhereLine(sql, QStringLiteral("WHERE w2"));
    // The filter belongs right after its marker, at index 4, ahead of the ORDER BY marker. Setting
    // it twice must leave only "WHERE w2"; a second WHERE line would break the statement.
    QStringList filtered = wrapped.mid(0, 4);
    filtered << "WHERE w2" << wrapped[4];
    EXPECT_EQ(sql.lines(), filtered);

    search::setOrderBy(sql, QStringLiteral("A\"B"));
    search::setOrderBy(sql, QStringLiteral("Código"));
    QStringList ordered = wrapped.mid(0, 4);
    ordered << "WHERE w2" << wrapped[4] << "ORDER BY \"Código\"";
    EXPECT_EQ(sql.lines(), ordered);

    // Changing the filter once an order exists must swap index 4 alone and leave the ORDER BY line
    // in place.
    search::setWhereLine(sql, QStringLiteral("WHERE w3"));
    ordered[4] = "WHERE w3";
    EXPECT_EQ(sql.lines(), ordered);
}

TEST(SearchStatementTest, InitialOrderIsTrimmedAndQuoted)
{
    db::SqlLines sql;
    search::buildStatement(sql, QStringLiteral("select 1 x from dual"), QStringLiteral(" A\"B "));
    // Five wrapper lines plus the order make six. ASSERT stops the test here if the count is
    // wrong, before sql[5] is read.
    ASSERT_EQ(sql.count(), 6);
    EXPECT_EQ(sql[5], QStringLiteral("ORDER BY \"A\"\"B\""));
    // Rebuilding into the same object must discard the earlier lines, and a blank order name adds
    // no ORDER BY, which leaves five.
    search::buildStatement(sql, QStringLiteral("select 1 x from dual"), QStringLiteral("   "));
    EXPECT_EQ(sql.count(), 5);
}

} // namespace
