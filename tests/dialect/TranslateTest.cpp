/*
 * Checks the translation of Oracle text into the list of SQLite statements that replaces it. A
 * table of cases pins the exact output, from name folding and date wrapping to blocks and role
 * statements. Later tests feed in random fragments, truncated statements and very deep nesting,
 * where the point is that translation returns and, for the first two, keeps the number of '?'
 * marks. The cache is tested as well: a repeated text gives the same result, and a text that sets
 * a role password must not be kept.
 */
#include "hostdb/OracleDialect.h"
#include "hostdb/SqlTokenizer.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

std::vector<std::string> translated(const QString &sql)
{
    return hostdb::translate(sql);
}

struct TranslateCase
{
    const char *name;
    const char *oracle;
    // A list, because a block can give several statements, as block_joined_without_separators
    // does.
    std::vector<const char *> sqlite;
};

void PrintTo(const TranslateCase &c, std::ostream *os)
{
    *os << c.name;
}

class Translate : public testing::TestWithParam<TranslateCase>
{
};

TEST_P(Translate, givesSqliteText)
{
    // Copied into std::string so that the comparison is by content and not by pointer.
    const std::vector<std::string> expected(GetParam().sqlite.begin(), GetParam().sqlite.end());
    EXPECT_EQ(translated(QString::fromUtf8(GetParam().oracle)), expected);
}

// The stock preparation statement: three lines, each padded with blanks to 73 characters.
const char *kStockPreparation =
    " begin                                                                   \n"
    "   quela_pcp.pkg_inventario.obter_estoque_fisico_atual(? );              \n"
    " end;                                                                    ";

// Unquoted names fold to upper case, while quoted ones keep their case and come out in back
// quotes. SQLite binds || tighter than arithmetic and Oracle does not, so a chain becomes one
// ORA_CONCAT call: in a - 1 || 'x' || f(b) * 2 the operands are A - 1, 'x' and F(B) * 2. The BEGIN
// and END of a block vanish and a call in it becomes a SELECT. Text that ends inside a literal, a
// quoted name, a comment or a block comes back unchanged.
const TranslateCase translateCases[] = {
    {"schema_table_and_folding",
     "select i.*, a.nome from quela_pcp.inventario i, Quela_Mat.Almoxarifado a",
     {"SELECT I.*, A.NOME FROM QUELA_PCP__INVENTARIO I, QUELA_MAT__ALMOXARIFADO A"}},
    {"quoted_alias_kept",
     "SELECT SYSDATE \"Data\" FROM DUAL",
     {"SELECT (SELECT VALUE FROM ORA_DATE(SYSDATE())) `Data`"}},
    {"routine_without_parentheses",
     "select QUELA.PKG_QUELA.Get_Empresa EMPRESA from dual",
     {"SELECT QUELA__PKG_QUELA__GET_EMPRESA() EMPRESA"}},
    {"two_part_function",
     "select quela_mat.custo_medio(1, 2, 3) x from dual",
     {"SELECT QUELA_MAT__CUSTO_MEDIO(1, 2, 3) X"}},
    {"table_function",
     "select ppl.id from table(quela_pcp.pkg_inventario.PPL_SALDO_ANTERIOR(?,0)) ppl",
     {"SELECT PPL.ID FROM QUELA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(?,0) PPL"}},
    {"user_and_sysdate",
     "SELECT USER USUARIO, trunc(sysdate) d FROM DUAL",
     {"SELECT USER() USUARIO, (SELECT VALUE FROM ORA_DATE(ORA_TRUNC(SYSDATE()))) D"}},
    {"dual_with_alias", "select 1 from dual d", {"SELECT 1 FROM (SELECT 'X' DUMMY) D"}},
    {"names_after_quoted_names_fold",
     "select \"T\".col, t.\"Col\" from t",
     {"SELECT `T`.COL, T.`Col` FROM T"}},
    {"comments_dropped", "select /*PRG #8266*/ 1 -- end\n from dual", {"SELECT 1"}},
    {"empty_literal_is_null", "select nvl('', 'x') from dual", {"SELECT IFNULL(NULL, 'x')"}},
    {"concat_chain",
     "select (a.codigo ||' - '||a.nome) x from t a",
     {"SELECT (ORA_CONCAT(A.CODIGO, ' - ', A.NOME)) X FROM T A"}},
    {"concat_of_arithmetic",
     "select a - 1 || 'x' || f(b) * 2 from t",
     {"SELECT ORA_CONCAT(A - 1, 'x', F(B) * 2) FROM T"}},
    {"like",
     "select * from quela.quela_session where name like '*BDE*%' order by n_value",
     {"SELECT * FROM QUELA__QUELA_SESSION WHERE ORA_LIKE(NAME, '*BDE*%') ORDER BY N_VALUE"}},
    {"not_like_with_escape",
     "select 1 from t where a not like ? escape '\\' and b = 1",
     {"SELECT 1 FROM T WHERE NOT ORA_LIKE(A, ?, '\\') AND B = 1"}},
    {"like_of_concat",
     "select 1 from t where upper(x) like '%' || ? || '%'",
     {"SELECT 1 FROM T WHERE ORA_LIKE(ORA_UPPER(X), ORA_CONCAT('%', ?, '%'))"}},
    {"like_of_case",
     "select 1 from t where case when a = 1 then 'x' end like 'x%'",
     {"SELECT 1 FROM T WHERE ORA_LIKE(CASE WHEN A = 1 THEN 'x' END, 'x%')"}},
    {"delete_without_from",
     "delete quela.quela_session where name like '*BDE*%'",
     {"DELETE FROM QUELA__QUELA_SESSION WHERE ORA_LIKE(NAME, '*BDE*%')"}},
    {"delete_with_from", "DELETE FROM quela.quela_session", {"DELETE FROM QUELA__QUELA_SESSION"}},
    {"block_with_call",
     "BEGIN QUELA.PKG_QUELA.SET_EMPRESA(?); END;",
     {"SELECT QUELA__PKG_QUELA__SET_EMPRESA(?)"}},
    {"block_with_two_part_call",
     "BEGIN QUELA.SET_NLS_PARAMETERS; END;",
     {"SELECT QUELA__SET_NLS_PARAMETERS()"}},
    {"block_joined_without_separators",
     "BEGIN  QUELA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
     "QUELA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
     {"SELECT QUELA_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA()",
      "DELETE FROM QUELA_FIS__INCONSISTENCIA_CONTABILIZACAO"}},
    {"block_padded_lower_case",
     kStockPreparation,
     {"SELECT QUELA_PCP__PKG_INVENTARIO__OBTER_ESTOQUE_FISICO_ATUAL(? )"}},
    {"empty_block", "begin null; end;", {"SELECT NULL WHERE 0"}},
    {"set_role_unquoted",
     "SET ROLE QUELA_USER IDENTIFIED BY Segredo1",
     {"SELECT ORA_SET_ROLE('QUELA_USER', 'Segredo1')"}},
    {"set_role_quoted_password_with_quotes",
     "SET ROLE QUELA_USER IDENTIFIED BY \"x'); --\"\"y\"",
     {"SELECT ORA_SET_ROLE('QUELA_USER', 'x''); --\"y')"}},
    {"concat_around_case_holding_concat",
     "select case when x = 1 then a || b end || c, d || e from t",
     {"SELECT ORA_CONCAT(CASE WHEN X = 1 THEN ORA_CONCAT(A, B) END, C), ORA_CONCAT(D, E) FROM T"}},
    {"concat_with_arithmetic_before_case",
     "select 1 - case when a || b = 'x' then 1 else 0 end || 'y' || z from t",
     {"SELECT ORA_CONCAT(1 - CASE WHEN ORA_CONCAT(A, B) = 'x' THEN 1 ELSE 0 END, 'y', Z) FROM T"}},
    {"likes_in_a_row",
     "select case when a like 'x%' then 1 end, b not like c escape '\\', case when p || q like "
     "'z' then 2 end from t",
     {"SELECT CASE WHEN ORA_LIKE(A, 'x%') THEN 1 END, NOT ORA_LIKE(B, C, '\\'), CASE WHEN "
      "ORA_LIKE(ORA_CONCAT(P, Q), 'z') THEN 2 END FROM T"}},
    {"unterminated_block_left_to_sqlite", "BEGIN quela.x(1);", {"BEGIN quela.x(1);"}},
    // A wrapper written after a cut-off literal would end up inside it.
    {"cut_off_literal_left_to_sqlite", "SELECT DECODE(,,SYSDATE,'", {"SELECT DECODE(,,SYSDATE,'"}},
    {"cut_off_name_left_to_sqlite", "select a || \"b from dual", {"select a || \"b from dual"}},
    {"cut_off_comment_left_to_sqlite", "select sysdate + 1 /* x", {"select sysdate + 1 /* x"}},
    {"transaction_begin_untouched", "begin;", {"BEGIN"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Translate, testing::ValuesIn(translateCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Translate, cachesPerText)
{
    const QString sql = QStringLiteral("select decode(a, 1, 'x') from quela_pcp.inventario");
    const std::vector<std::string> first = hostdb::translate(sql);
    // This shows only that a repeated text gives the same list; whether an entry is kept is asked
    // through translationCached() in keepsNoRolePassword.
    EXPECT_EQ(hostdb::translate(sql), first);
    EXPECT_EQ(first,
              std::vector<std::string>{"SELECT ORA_DECODE(A, 1, 'x') FROM QUELA_PCP__INVENTARIO"});
}

// ---- never crash, never lose or invent a '?' ----------------------------------------------

int markCount(const QString &sql)
{
    // Counts mark tokens, not '?' characters, so one inside a literal, a quoted name or a comment
    // is left out. A numbered mark such as ?12 counts once.
    int marks = 0;
    for (const hostdb::SqlToken &t : hostdb::tokenizeSql(sql))
        marks += t.kind == hostdb::SqlToken::Mark;
    return marks;
}

// Open quotes, open comments and unpaired parentheses swallow or unbalance whatever follows them.
// Some pieces end without a blank, so neighbours can run together: "fn" and "1" give the name fn1.
const char *const kFragments[] = {
    "select ",    "SELECT * ", "from ",     "dual ",    "where ", " and ",  " or ",
    "not ",       "like ",     "escape ",   "'%'",      "''",     "'a''b'", "'open",
    "\"Q\"",      "\"open",    "(",         ")",        "((",     "))",     ",",
    ";",          ".",         "..",        "||",       "|| ?",   "? ",     ":x ",
    ":= ",        "+",         "-",         "*",        "/",      "--c\n",  "/*c*/",
    "/*",         "begin ",    "BEGIN ",    "end",      "END;",   "case ",  "when ",
    "then ",      "else ",     "null ",     "decode(",  "nvl(",   "round(", "trunc(",
    "substr(",    "upper(",    "table(",    "sysdate ", "user ",  "quela.", "quela_pcp.",
    "pkg.",       "fn",        "x ",        "1",        "1.5",    ".5",     "delete ",
    "union all ", "group by ", "order by ", "\n",       "   ",    "ção ",   "\xf0\x9f\x98\x80",
};

TEST(Translate, survivesJunkAndKeepsEveryMark)
{
    // The seed is fixed, so each run builds the same texts and a failure can be repeated.
    QRandomGenerator random(20240611);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    hostdb::installDialect(db);
    for (int round = 0; round < 3000; ++round) {
        QString sql;
        // The upper bound is exclusive, giving 1 to 39 pieces.
        const int pieces = random.bounded(1, 40);
        for (int i = 0; i < pieces; ++i)
            sql += QString::fromUtf8(kFragments[random.bounded(int(std::size(kFragments)))]);
        int marks = 0;
        for (const std::string &s : hostdb::translate(sql)) {
            marks += markCount(QString::fromStdString(s));
            sqlite3_stmt *stmt = nullptr;
            // Junk is expected to be refused, so the result code is ignored; what counts is that
            // preparing returns. On an error stmt stays null, which sqlite3_finalize accepts, and
            // nothing is stepped.
            sqlite3_prepare_v2(db, s.c_str(), int(s.size()), &stmt, nullptr);
            sqlite3_finalize(stmt);
        }
        // The marks are summed over all statements that came from one text, since a block can be
        // split up. One mark more or less would shift the values bound to those after it.
        EXPECT_EQ(marks, markCount(sql)) << sql.toStdString();
    }
    sqlite3_close(db);
}

TEST(Translate, survivesEveryTruncationOfRealStatements)
{
    const QString statements[] = {
        QString::fromUtf8(kStockPreparation),
        QStringLiteral("select /*PRG #8266*/ i.*, (a.codigo_almoxarifado ||' - '||a.nome) x,"
                       " decode(i.situacao,0,'Pendente',1,'Iniciado') d from quela_pcp.inventario"
                       " i, quela_mat.almoxarifado a where i.id = ? and a.nome like 'a%' escape"
                       " '\\'"),
        QStringLiteral("SET ROLE QUELA_USER IDENTIFIED BY \"pw\"\"x\""),
        QStringLiteral("select ppl.x from table(quela_pcp.pkg_inventario.PPL_SALDO_ANTERIOR(?,0))"
                       " ppl"),
    };
    for (const QString &sql : statements) {
        // n runs from the empty text to the whole statement, so cuts fall inside keywords,
        // literals, comments and doubled quotes.
        for (qsizetype n = 0; n <= sql.size(); ++n) {
            const QString cut = sql.left(n);
            int marks = 0;
            for (const std::string &s : hostdb::translate(cut))
                marks += markCount(QString::fromStdString(s));
            // A cut that holds SET ROLE is translated, but its marks are not compared. Shorter
            // cuts such as "SET ROL" still are.
            if (!cut.contains(QLatin1String("SET ROLE"))) {
                EXPECT_EQ(marks, markCount(cut)) << cut.toStdString();
            }
        }
    }
}

TEST(Translate, keepsNoRolePassword)
{
    const QString plain = QStringLiteral("select 1 from dual");
    const QString role = QStringLiteral("SET ROLE QUELA_USER IDENTIFIED BY \"Segredo1\"");
    const QString inBlock = QStringLiteral("BEGIN SET ROLE QUELA_USER IDENTIFIED BY x; END;");
    // The ordinary text comes first to show that the lookup does report a kept entry; otherwise
    // the negative checks below could pass with no cache at all.
    hostdb::translate(plain);
    EXPECT_TRUE(hostdb::translationCached(plain));
    // Covers the statement alone with a quoted password and inside a block with a bare one. A
    // cache entry would keep the password in memory after the call.
    for (const QString &secret : {role, inBlock}) {
        hostdb::translate(secret);
        EXPECT_FALSE(hostdb::translationCached(secret)) << secret.toStdString();
    }
}

TEST(Translate, deepNestingGoesToSqliteAsWritten)
{
    const QString deep =
        QStringLiteral("select ") + QString(5000, u'(') + u'1' + QString(5000, u')');
    // The expected text even keeps select in lower case, so nothing at all may be rewritten at
    // 5000 levels.
    EXPECT_EQ(translated(deep), std::vector<std::string>{deep.toStdString()});
    QString blocks;
    for (int i = 0; i < 2000; ++i)
        blocks += QStringLiteral("begin ");
    // None of these blocks is closed; only a non-empty result is asked for, not a certain text.
    EXPECT_FALSE(hostdb::translate(blocks).empty());
    // CASE nests without parentheses: typing so deep an expression must not spend the stack.
    QString cases = QStringLiteral("select ");
    for (int i = 0; i < 5000; ++i)
        cases += QStringLiteral("case when 1 = 1 then ");
    // The type of the whole expression rests on this innermost sysdate, 5000 CASE levels down.
    // Only the number of statements is checked afterwards, not whether the column was wrapped as a
    // date.
    cases += QStringLiteral("sysdate");
    for (int i = 0; i < 5000; ++i)
        cases += QStringLiteral(" end");
    EXPECT_EQ(translated(cases + QStringLiteral(" d from dual")).size(), 1u);
}

} // namespace
