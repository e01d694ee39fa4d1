/*
 * Pins down how splitScript cuts a SQL script into statements. Small scripts are compared with the
 * texts expected from them, and a longer one checks start lines and the block flag. A plain
 * statement ends at a semicolon closing a line or at a slash alone on its line, a block runs on to
 * its own END;, and strings and comments hide both terminators.
 */
#include "hostdb/SqlScript.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The expected texts follow one rule: a plain statement loses its semicolon or slash, while a
// block keeps the semicolon of its final END;.
struct ScriptCase
{
    const char *name;
    const char *script;
    QStringList statements;
};

TEST(SqlScriptTest, SplitsLikeTheHostsSqlTools)
{
    const ScriptCase cases[] = {
        {"semicolons at line ends",
         "select 1 from dual;\nselect 2\n  from dual;\n",
         {"select 1 from dual", "select 2\n  from dual"}},
        {"slash lines",
         "select 1 from dual\n/\n  /  \nselect 2 from dual\n/\n",
         {"select 1 from dual", "select 2 from dual"}},
        {"last statement without terminator",
         "select 1 from dual;\nselect 2 from dual",
         {"select 1 from dual", "select 2 from dual"}},
        {"semicolon inside a line does not split",
         "select ';' x, 1 from dual; select 2;\n",
         {"select ';' x, 1 from dual; select 2"}},
        {"block keeps its inner semicolons and END;",
         "BEGIN\n  QUELA.SET_NLS_PARAMETERS;\n  QUELA.PKG_QUELA.SET_EMPRESA(1);\nEND;\nselect 1 "
         "from dual;",
         {"BEGIN\n  QUELA.SET_NLS_PARAMETERS;\n  QUELA.PKG_QUELA.SET_EMPRESA(1);\nEND;",
          "select 1 from dual"}},
        {"one-line block",
         "begin quela.set_nls_parameters; end;\n",
         {"begin quela.set_nls_parameters; end;"}},
        {"block with CASE and END IF",
         "begin\n  if 1 = 1 then\n    x := case when a then 1 else 2 end;\n  end if;\nend;\n/\n",
         {"begin\n  if 1 = 1 then\n    x := case when a then 1 else 2 end;\n  end if;\nend;"}},
        {"declare block",
         "declare\n  n number;\nbegin\n  n := 1;\nend;\nselect 1 from dual;",
         {"declare\n  n number;\nbegin\n  n := 1;\nend;", "select 1 from dual"}},
        {"block ended by a slash", "BEGIN\n  x;\nEND;\n/\n", {"BEGIN\n  x;\nEND;"}},
        {"string over several lines",
         "select 'a;\n/\nb' from dual;\n",
         {"select 'a;\n/\nb' from dual"}},
        {"comments hide terminators",
         "select 1 /* ;\n/\n*/ from dual; -- end;\n-- only a comment;\n",
         {"select 1 /* ;\n/\n*/ from dual"}},
        {"slash inside an expression",
         "select 4\n/ 2 x from dual;\n",
         {"select 4\n/ 2 x from dual"}},
        {"nothing but blanks and comments", "\n  \n-- nothing;\n/\n", {}},
    };
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList got;
        // Only the texts are gathered; comparing the whole list also checks the number and the
        // order of the statements.
        for (const hostdb::ScriptStatement &s : hostdb::splitScript(QString::fromUtf8(c.script)))
            got.append(s.text);
        EXPECT_EQ(got, c.statements);
    }
}

TEST(SqlScriptTest, StatementsKnowWhereTheyStartAndWhetherTheyAreBlocks)
{
    const auto statements = hostdb::splitScript(
        QStringLiteral("-- header\nselect 1 from dual;\n\n/* note */\nBegin\n  x;\nend;\n/\n"
                       "  select 3 from dual"));
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements[0].line, 2);
    EXPECT_EQ(statements[1].line, 5);
    EXPECT_EQ(statements[2].line, 9);
    EXPECT_FALSE(statements[0].block);
    // The script spells it "Begin", so the keyword is recognised in mixed case.
    EXPECT_TRUE(statements[1].block);
    EXPECT_FALSE(statements[2].block);
}

} // namespace
