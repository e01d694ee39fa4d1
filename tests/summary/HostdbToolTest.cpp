/*
 * Starts the built hostdb program as a child process and judges it by exit code, standard output
 * and standard error. One sample database is created for the whole suite and serves the error and
 * SQL tests. The summary tests take fixture files of their own, because they compare known figures
 * or change the data first.
 */
#include "HostFixture.h"
#include "RawDb.h"
#include "TestSupport.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// What one run left behind, both streams decoded as UTF-8. The exit code stays -1 unless the
// process ended normally.
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool to its end with the given arguments and standard input. The start and the end are
// checked with EXPECT, so a failure is recorded and the caller still gets a result to compare.
ToolRun hostdb(const QStringList &args, const QByteArray &input = {},
               const QString &rolePassword = QString())
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A password set in the environment of the test run would let "create without role password"
    // succeed and leave a file behind.
    env.remove(QStringLiteral("SUMARIO_ROLE_PASSWORD"));
    if (!rolePassword.isEmpty())
        env.insert(QStringLiteral("SUMARIO_ROLE_PASSWORD"), rolePassword);
    process.setProcessEnvironment(env);
    process.start(testsupport::buildDir() + QStringLiteral("/hostdb"), args);
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    // Signals the end of input. The sql command reads standard input to its end before it runs a
    // statement, so without this it would wait until the timeout.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    ToolRun run;
    // A crash gives -1, which matches none of the expected codes 0, 1 and 2.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

class HostdbToolTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. If creation fails, the fatal assertion shows
    // the tool's own error text.
    static void SetUpTestSuite()
    {
        dir = new QString(testsupport::tempDir());
        sample = new QString(*dir + QStringLiteral("/sample.db"));
        const ToolRun run = hostdb({"create", *sample, "--products", "30", "--labels", "400",
                                    "--role-password", "s3gr3d0"});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The success message must not repeat the role password.
        ASSERT_FALSE(run.out.contains(QStringLiteral("s3gr3d0")));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        delete sample;
    }

    // Pointers, because the paths are known only once SetUpTestSuite has run; TearDownTestSuite
    // frees them.
    static QString *dir;
    static QString *sample;
};

QString *HostdbToolTest::dir = nullptr;
QString *HostdbToolTest::sample = nullptr;

TEST_F(HostdbToolTest, BadInputGetsAClearMessageAndLosesNothing)
{
    // A file with known text that is no database. It is passed to create and to sql, and its
    // content is compared again at the end.
    const QString existing = *dir + QStringLiteral("/notes.txt");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("não é um banco de dados\n");
    }
    // Neither path may exist after the cases. SQLite can create a missing file when it opens it,
    // so a refused command has to stop before that.
    const QString fresh = *dir + QStringLiteral("/fresh.db");
    const QString missing = *dir + QStringLiteral("/missing.db");
    // Code 2 stands for a bad command line, 1 for a command that failed while running. The message
    // is a fragment looked for on standard error.
    struct BadCase
    {
        const char *name;
        QStringList args;
        QByteArray input;
        int exitCode;
        QString message;
    };
    const BadCase cases[] = {
        {"no command", {}, {}, 2, "no command given"},
        {"unknown command", {"drop", *sample}, {}, 2, "unknown command 'drop'"},
        {"create without file", {"create"}, {}, 2, "no database file given"},
        {"create over an existing file",
         {"create", existing, "--role-password", "x"},
         {},
         2,
         "already exists"},
        {"create without role password", {"create", fresh}, {}, 2, "no role password"},
        {"count that is no number",
         {"create", fresh, "--products", "abc"},
         {},
         2,
         "--products must be a whole number"},
        {"negative count",
         {"create", fresh, "--labels", "-5"},
         {},
         2,
         "--labels must be a whole number"},
        {"unknown option", {"create", fresh, "--size", "3"}, {}, 2, "unknown option --size"},
        {"option without value", {"create", fresh, "--seed"}, {}, 2, "needs a value"},
        {"two files", {"sql", *sample, *sample}, {}, 2, "unexpected argument"},
        {"sql on a missing file", {"sql", missing}, {}, 2, "is not a database file"},
        {"sql on a file that is no database",
         {"sql", existing},
         "select * from quela_fis.empresa;\n",
         1,
         "file is not a database"},
        {"failing statement",
         {"sql", *sample},
         "select 1 x from dual;\n\nselect * from nada;\n",
         1,
         "statement at line 3 failed: no such table"},
        {"summary without inventory", {"summary", *sample}, {}, 2, "--inventory N is required"},
        {"summary with basis out of range",
         {"summary", *sample, "--inventory", "1", "--basis", "9"},
         {},
         2,
         "--basis must be a whole number from 0 to 4"},
        {"price table basis without table",
         {"summary", *sample, "--inventory", "1", "--basis", "2"},
         {},
         2,
         "needs --table"},
        {"unknown inventory",
         {"summary", *sample, "--inventory", "999"},
         {},
         1,
         "inventory 999 not found"},
    };
    for (const BadCase &c : cases) {
        // Names the case in each failure message, as the loop goes on after a failed EXPECT.
        SCOPED_TRACE(c.name);
        const ToolRun run = hostdb(c.args, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_FALSE(QFile::exists(missing));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("não é um banco de dados\n"));
}

TEST_F(HostdbToolTest, SqlPrintsTabSeparatedResults)
{
    // Uses each way to end a statement: a semicolon at the end of a line, a slash on its own line,
    // and a block whose inner semicolon does not split it. The last query sees company 2 only
    // because all statements share one connection.
    const QByteArray script = "select codigo_empresa, razao_social from quela_fis.empresa\n"
                              " order by 1;\n"
                              "insert into quela.quela_session (name, n_value, c_value)\n"
                              "  values ('T', 1.5, 'a\tb\\c');\n"
                              "select * from quela.quela_session\n"
                              "/\n"
                              "begin\n"
                              "  quela.pkg_quela.set_empresa(2);\n"
                              "end;\n"
                              "select quela.pkg_quela.get_empresa empresa, id_inventario,\n"
                              "       data_base_estoque, data_fim_contagem\n"
                              "  from quela_pcp.inventario where id_inventario = 2;\n";
    const ToolRun run = hostdb({"sql", *sample}, script);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The insert and the block print nothing. The stored tab and backslash come out as \t and \\,
    // keeping the row on one line, and the NULL stock base date leaves nothing between two tabs.
    EXPECT_EQ(run.out,
              QStringLiteral("CODIGO_EMPRESA\tRAZAO_SOCIAL\n"
                             "1\tFrigorífico Quela Ltda\n"
                             "2\tQuela Alimentos do Sul S.A.\n"
                             "3\tCafé União\n"
                             "NAME\tN_VALUE\tC_VALUE\n"
                             "T\t1.5\ta\\tb\\\\c\n"
                             "EMPRESA\tID_INVENTARIO\tDATA_BASE_ESTOQUE\tDATA_FIM_CONTAGEM\n"
                             "2\t2\t\t2024-03-15T16:45:00\n"));
}

// A computed date is a date-time field: printed ISO, not as a count of days.
TEST_F(HostdbToolTest, SqlPrintsComputedDatesAsIso)
{
    // The quoted alias keeps its case, while the plain n is printed as N.
    const ToolRun run =
        hostdb({"sql", *sample}, "select trunc(sysdate) \"Data\", 1 n from dual;\n");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Data\tN\n") + QDate::currentDate().toString(Qt::ISODate) +
                           QStringLiteral("T00:00:00\t1\n"));
}

TEST_F(HostdbToolTest, SummaryPrintsTheReportLines)
{
    const QString fixture = newFixtureFile();
    ToolRun run = hostdb({"summary", fixture, "--inventory", "50", "--basis", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n');
    const auto picanha = lines.filter(QStringLiteral("Picanha Bovina Resfriada"));
    ASSERT_EQ(picanha.size(), 1);
    // simplified() folds the column padding, so the widths do not matter. The totals come from the
    // unit value before it is shortened to four places: 79.5 x 31.123457 gives 2474.31, whereas
    // 79.5 x 31.1235 would give 2474.32.
    EXPECT_EQ(picanha.first().simplified(),
              QStringLiteral("1001 Picanha Bovina Resfriada 60.500 3 79.500 4 19.000 1 31.1235 "
                             "1882.97 2474.31 591.35"));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Total: 4 linhas"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("10 - Câmara Teste")));
    // Alcatra, Costela, Linguiça, Picanha.
    EXPECT_LT(run.out.indexOf(QStringLiteral("Alcatra")),
              run.out.indexOf(QStringLiteral("Costela")));
    EXPECT_LT(run.out.indexOf(QStringLiteral("Linguiça")),
              run.out.indexOf(QStringLiteral("Picanha")));

    // With basis 4, no value, the unit value column is left out altogether.
    run = hostdb({"summary", fixture, "--inventory", "50", "--basis", "4"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("Vl. unit.")));

    // An inventory that exists but has no lines is a success with an empty report, unlike the
    // unknown inventory 999, which ends with code 1.
    run = hostdb({"summary", fixture, "--inventory", "52"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Total: 0 linhas")));
}

TEST_F(HostdbToolTest, SummaryWritesNoControlCharacterOfTheDataToTheTerminal)
{
    const QString fixture = newFixtureFile();
    {
        // The inner block ends this connection before the tool opens the file. The new description
        // holds an escape sequence that clears a terminal, a line feed and a bell.
        RawDb db(fixture);
        db.exec(QStringLiteral("UPDATE QUELA_VEN__PRODUTO SET DESCRICAO = 'Picanha' || char(27) "
                               "|| '[2J' || char(10) || 'Falsa linha' || char(7) "
                               "WHERE DESCRICAO = 'Picanha Bovina Resfriada'"));
    }
    const ToolRun run = hostdb({"summary", fixture, "--inventory", "50"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QChar(27)));
    EXPECT_FALSE(run.out.contains(QChar(7)));
    const QStringList lines = run.out.split(u'\n');
    // The escaped text has to stand on a single line: a raw line feed would have split it, and the
    // filter would find nothing.
    const auto picanha = lines.filter(QStringLiteral("Picanha\\x1b[2J\\nFalsa linha\\x07"));
    EXPECT_EQ(picanha.size(), 1) << run.out.toStdString();
}

} // namespace
