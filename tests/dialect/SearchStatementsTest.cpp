/*
 * Sends the statements of a search dialog to a SQLite database holding the host schema and checks
 * that rows, titles and errors are those Oracle would give. Each test wraps a caller's statement
 * as an inline view, adds the WHERE and ORDER BY lines and runs the text through DialectDb::query.
 * The fixture creates the schema and its rows before each test, and the parameterized suites feed
 * tables of WHERE lines through one test body each. Refused searches must arrive as SqlError.
 */
#include "DialectDb.h"

#include "hostdb/HostSchema.h"

#include <gtest/gtest.h>

using dialecttest::DialectDb;
using dialecttest::Rows;

namespace {

// The quoted aliases are the titles that the outer WHERE and ORDER BY must name. The cancelado
// filter sits inside the view, so price table 7 is gone before a search line applies.
const char *kTabelas = "SELECT /*PRG# 6089*/ Numero_Tabela \"Número Tabela\", descricao "
                       "\"Descrição\" FROM quela_ven.tabela_preco where cancelado = 0";

const char *kInventarios =
    "Select /*PRG #8266*/ DATA \"Data\",ID_INVENTARIO \"Código Inventário\", CODIGO_ALMOXARIFADO "
    "\"Código Almoxarifado\"   from Quela_Pcp.Inventario I  order by DATA desc";

// The statement as the search dialog lays it out: the caller's statement as an inline view,
// the marker lines, an optional WHERE line and an optional ORDER BY line.
QString wrapped(const char *caller, const QString &where, const QString &orderBy = {})
{
    // The where text must bring the word WHERE itself, while orderBy is a bare title. It is quoted
    // here without doubling, so it must hold no double quote.
    QStringList lines = {QStringLiteral("SELECT * FROM ("), QString::fromUtf8(caller),
                         QStringLiteral(")"), QStringLiteral("/* Clausula WHERE */")};
    if (!where.isEmpty())
        lines << where;
    lines << QStringLiteral("/* Clausula ORDER BY */");
    if (!orderBy.isEmpty())
        lines << QStringLiteral("ORDER BY \"%1\"").arg(orderBy);
    return lines.join(u'\n');
}

class SearchStatements : public testing::Test
{
protected:
    void SetUp() override
    {
        // The schema must exist before the rows go in. The price rows name no columns, so their
        // values depend on the column order in the schema. Number 7 is the cancelled row, and
        // number 6 has no description.
        hostdb::createSchema(db.handle(), QStringLiteral("segredo"));
        db.execRaw("INSERT INTO QUELA_VEN__TABELA_PRECO VALUES"
                   " (1, 10, 'Carne bovina', 0), (2, 3, 'carne moída', 0), (3, 4, 'Frango', 0),"
                   " (4, 5, 'D''agua', 0), (5, 6, NULL, 0), (6, 7, 'Carne velha', 1);"
                   "INSERT INTO QUELA_PCP__INVENTARIO (ID_INVENTARIO, DATA, CODIGO_ALMOXARIFADO)"
                   " VALUES (1, 45000, 10), (2, 45010, 10), (12, 45020, 20)");
    }

    QVariantList column(const Rows &rows, const QString &name)
    {
        QVariantList values;
        // Titles must match exactly. For a missing one indexOf gives -1 and value() then returns
        // an invalid QVariant for each row, so a comparison fails instead of reading out of range.
        const int index = rows.columns.indexOf(name);
        for (const QVariantList &row : rows.rows)
            values << row.value(index);
        return values;
    }

    DialectDb db;
};

struct SearchCase
{
    const char *name;
    const char *where;
    QVariantList numbers; // "Número Tabela" of the rows found, ordered by it
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of raw bytes.
void PrintTo(const SearchCase &c, std::ostream *os)
{
    *os << c.name;
}

class SearchFilter : public SearchStatements, public testing::WithParamInterface<SearchCase>
{
};

TEST_P(SearchFilter, findsTheRowsOracleFinds)
{
    const Rows rows = db.query(
        wrapped(kTabelas, QString::fromUtf8(GetParam().where), QStringLiteral("Número Tabela")));
    EXPECT_EQ(rows.columns, QStringList({"Número Tabela", "Descrição"}));
    EXPECT_EQ(column(rows, QStringLiteral("Número Tabela")), GetParam().numbers);
}

// Row 10 tells the number cases apart: "< '5'" must give 3 and 4, while a text comparison would
// also let '10' through, since '1' sorts before '5'. For LIKE '1%' the number is read as text, so
// only 10 fits. The '%%' pattern matches each description except the missing one of 6, because
// LIKE on NULL is not true.
const SearchCase searchCases[] = {
    {"no_filter", "", {3, 4, 5, 6, 10}},
    {"upper_contains", "WHERE Upper(\"Descrição\") LIKE '%CARNE%' ", {3, 10}},
    {"lower_starts_with", "WHERE Lower(\"Descrição\") LIKE 'carne%' ", {3, 10}},
    {"identical_is_case_sensitive", "WHERE \"Descrição\" LIKE 'Carne%' ", {10}},
    {"upper_accented_search_text", "WHERE Upper(\"Descrição\") LIKE '%MOÍDA' ", {3}},
    {"ends_with", "WHERE Upper(\"Descrição\") LIKE '%GO' ", {4}},
    {"quote_in_value", "WHERE Upper(\"Descrição\") = 'D''AGUA' ", {5}},
    {"empty_contains_skips_null", "WHERE Upper(\"Descrição\") LIKE '%%' ", {3, 4, 5, 10}},
    {"number_compared_as_number", "WHERE \"Número Tabela\" < '5' ", {3, 4}},
    {"number_text_search", "WHERE Upper(\"Número Tabela\") LIKE '1%' ", {10}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SearchFilter, testing::ValuesIn(searchCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SearchStatements, callersOrderStaysInsideUntilATitleIsClicked)
{
    // The dates fall from 45020 to 45000, so the inner order gives codes 12, 2, 1.
    const Rows inner = db.query(wrapped(kInventarios, {}));
    EXPECT_EQ(inner.columns, QStringList({"Data", "Código Inventário", "Código Almoxarifado"}));
    EXPECT_EQ(column(inner, QStringLiteral("Código Inventário")), QVariantList({12, 2, 1}));

    // The outer ORDER BY takes over and must sort by number; as text the codes would come out 1,
    // 12, 2.
    const Rows ordered = db.query(wrapped(kInventarios, {}, QStringLiteral("Código Inventário")));
    EXPECT_EQ(column(ordered, QStringLiteral("Código Inventário")), QVariantList({1, 2, 12}));
}

TEST_F(SearchStatements, rowidOfTheCallersTableComesThrough)
{
    // Code 12 was inserted third, yet its rowid must be 12, so the row identifier has to follow
    // ID_INVENTARIO and not the insertion order.
    const Rows rows = db.query(wrapped("select rowid, i.id_inventario \"Código\" from "
                                       "quela_pcp.inventario i",
                                       QStringLiteral("WHERE \"Código\" = '12' ")));
    ASSERT_EQ(rows.columns.size(), 2);
    EXPECT_EQ(rows.columns[0].toUpper(), QStringLiteral("ROWID"));
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.rows[0][0], QVariant(qint64(12)));
}

TEST_F(SearchStatements, rejectedSearchReportsSqlitesMessage)
{
    try {
        db.query(wrapped(kTabelas, QStringLiteral("WHERE Upper(\"\") LIKE '%X%' ")));
        FAIL() << "an empty column name must be rejected";
    } catch (const dialecttest::SqlError &e) {
        EXPECT_NE(std::string(e.what()).find("no such column"), std::string::npos) << e.what();
    }
}

// The inventory lookup searched on its date column: Oracle turns the date into text (Upper,
// LIKE, ||) in the session's date format, dd/mm/yyyy, and reads a text compared with a date in
// that format.
struct DateSearchCase
{
    const char *name;
    const char *where;
    QVariantList inventories; // ordered by code
};

void PrintTo(const DateSearchCase &c, std::ostream *os)
{
    *os << c.name;
}

class DateSearch : public SearchStatements, public testing::WithParamInterface<DateSearchCase>
{
};

TEST_P(DateSearch, findsTheInventoriesWhoseDateReadsSo)
{
    // 15/04/2024, 22/04/2024, 15/01/2024, 04/01/2023 and 31/12/2023 at noon
    db.execRaw("DELETE FROM QUELA_PCP__INVENTARIO;"
               "INSERT INTO QUELA_PCP__INVENTARIO (ID_INVENTARIO, DATA, CODIGO_ALMOXARIFADO)"
               " VALUES (1, 45397, 10), (2, 45404, 10), (3, 45306, 10), (4, 44930, 10),"
               " (5, 45291.5, 10)");
    // A session has the format from its start; the plug-in's login sets it again.
    for (int round = 0; round < 2; ++round) {
        const Rows rows = db.query(wrapped(kInventarios, QString::fromUtf8(GetParam().where),
                                           QStringLiteral("Código Inventário")));
        EXPECT_EQ(column(rows, QStringLiteral("Código Inventário")), GetParam().inventories);
        // Only the call that ends the first round is followed by another search, which must find
        // the same codes as before it.
        db.query(QStringLiteral("BEGIN QUELA.SET_NLS_PARAMETERS; END;"));
    }
}

// Row 5 carries a time, 45291.5. Its text must still end in 2023, it passes >= '31/12/2023'
// because 45291.5 is not below 45291, and TRUNC must cut it to the day before "=" can match. In
// identical_after_a_date a text comparison would drop 15/04/2024, since '1' sorts before '3', so
// the literal has to become a date.
const DateSearchCase dateSearchCases[] = {
    {"contains_04", "WHERE Upper(\"Data\") LIKE '%04%' ", {1, 2, 4}},
    {"starts_with_15", "WHERE Upper(\"Data\") LIKE '15%' ", {1, 3}},
    {"ends_with_2023", "WHERE Lower(\"Data\") LIKE '%2023' ", {4, 5}},
    {"equals_as_text", "WHERE Upper(\"Data\") = '15/04/2024' ", {1}},
    {"identical_equals_as_date", "WHERE \"Data\" = '15/04/2024' ", {1}},
    {"identical_after_a_date", "WHERE \"Data\" >= '31/12/2023' ", {1, 2, 3, 5}},
    {"identical_contains", "WHERE \"Data\" LIKE '%/01/%' ", {3, 4}},
    {"concatenated", "WHERE 'd' || \"Data\" = 'd22/04/2024' ", {2}},
    // What the dialog writes for "<", ">" and "=" on a date column: the days compared.
    {"day_before", "WHERE TRUNC(\"Data\") < TO_DATE('15/04/2024', 'DD/MM/YYYY') ", {3, 4, 5}},
    {"day_after", "WHERE TRUNC(\"Data\") > TO_DATE('15/04/2024', 'DD/MM/YYYY') ", {2}},
    {"day_itself", "WHERE TRUNC(\"Data\") = TO_DATE('15/04/2024', 'DD/MM/YYYY') ", {1}},
    {"day_with_a_time", "WHERE TRUNC(\"Data\") = TO_DATE('31/12/2023', 'DD/MM/YYYY') ", {5}},
    {"day_or_later", "WHERE TRUNC(\"Data\") >= TO_DATE('31/12/2023', 'DD/MM/YYYY') ", {1, 2, 3, 5}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DateSearch, testing::ValuesIn(dateSearchCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Oracle reads a text compared with a NUMBER column as a number and refuses one that is none.
TEST_F(SearchStatements, textThatIsNoNumberIsRefusedAsOracleRefusesIt)
{
    // A decimal comma is refused too. ADD_FAILURE lets the loop go on to the next text, where FAIL
    // would leave the test.
    for (const char *text : {"abc", "1x", "1,5"}) {
        try {
            db.query(
                wrapped(kTabelas, QStringLiteral("WHERE \"Número Tabela\" < '%1' ").arg(text)));
            ADD_FAILURE() << text << " was taken for a number";
        } catch (const dialecttest::SqlError &e) {
            EXPECT_NE(std::string(e.what()).find("ORA-01722"), std::string::npos) << e.what();
        }
    }
    const Rows spaced =
        db.query(wrapped(kTabelas, QStringLiteral("WHERE \"Número Tabela\" = ' 4 ' ")));
    EXPECT_EQ(column(spaced, QStringLiteral("Número Tabela")), QVariantList({4}));
}

TEST_F(SearchStatements, textThatIsNoDateSaysWhy)
{
    for (const char *text : {"15/04/20x", "32/01/2024", "15/13/2024", "abc", "15/04/2024 10"}) {
        try {
            db.query(wrapped(kInventarios, QStringLiteral("WHERE \"Data\" = '%1' ").arg(text)));
            ADD_FAILURE() << text << " was taken for a date";
        } catch (const dialecttest::SqlError &e) {
            // The prefix accepts codes from ORA-01800 to ORA-01899, as the texts break different
            // rules: day 32, month 13, or characters left over after the year.
            EXPECT_NE(std::string(e.what()).find("ORA-018"), std::string::npos) << e.what();
        }
    }
}

} // namespace
