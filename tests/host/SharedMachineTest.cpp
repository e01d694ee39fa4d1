// A plant's shared machine: several users and scheduled jobs on one embedded host database, in
// folders everyone may write, started by nohup or killed half-way. A run writes nothing but its
// own output, reads no parameters but those handed to it, waits its turn, and what it cannot do
// it refuses with its reason.
#include "HostProcess.h"
#include "RawDb.h"
#include "TestSupport.h"
#include "WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace hostprocess;

// Encodes a Qt path into the bytes the POSIX calls take. The result is a temporary, so its c_str()
// holds only until the end of the statement that makes the call, which is how it is used below.
std::string local(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// The arguments go as a list, so paths need no quoted() here, unlike in the bash scripts further
// down.
ProcessResult host(const QStringList &arguments, const QProcessEnvironment &env = {})
{
    return runProcess(hostPath(), arguments, env, 120000);
}

// A statement of another user's, on a connection of its own (which keeps the pages' checksums,
// as every program of ours does); the first column of its rows, one a line.
QString sqlite(const QString &db, const QString &statement)
{
    // The connection lives only for this call, so it holds no lock on the database while a host
    // runs afterwards.
    RawDb other(db);
    sqlite3_stmt *stmt = nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion can only leave a function that returns
    // void.
    EXPECT_EQ(
        sqlite3_prepare_v2(other.handle(), statement.toUtf8().constData(), -1, &stmt, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(other.handle());
    QStringList rows;
    // A failed prepare leaves stmt null and the loop never runs; starting from SQLITE_DONE keeps
    // that one failure from being reported a second time below.
    int rc = SQLITE_DONE;
    // An INSERT, UPDATE or DROP does its work in the first step and gives no row, so the caller
    // gets an empty string.
    while (stmt && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
        rows << RawDb::columnValue(stmt, 0).toString();
    // The loop also ends on an error such as a busy database, and only this check tells that from
    // a normal end.
    EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(other.handle());
    sqlite3_finalize(stmt);
    return rows.join(u'\n');
}

// Makes one word for the shell. Inside single quotes nothing can be escaped, so each quote closes
// the string, adds an escaped one and opens it again: it's becomes 'it'\''s'. The inner copy is
// there because replace changes its string in place.
QString quoted(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QLatin1String("'\\''")) + u'\'';
}

// The file must still begin with SQLite's header, which a report written over it would destroy,
// and hostdb must still be able to read a summary from it.
bool stillTheDatabase(const QString &db)
{
    const ProcessResult summary = runProcess(
        testsupport::buildDir() + QStringLiteral("/hostdb"),
        {QStringLiteral("summary"), db, QStringLiteral("--inventory"), QStringLiteral("1")});
    return testsupport::fileContents(db).startsWith("SQLite format 3") && summary.exitCode == 0;
}

// Each case names a file the run itself has open, by another option or another path. The run must
// refuse with exit code 4 and its reason, and leave the file as it was.
TEST(SharedMachine, theDatabaseOrAnyFileTheRunHasOpenIsNeverTheReport)
{
    const QString db = sampleDatabase();
    const QString dir = QFileInfo(db).path();
    const QString link = dir + QStringLiteral("/atalho.pdf");
    const QString hard = dir + QStringLiteral("/outro-nome.pdf");
    // The target is relative, so it resolves in the link's own folder; this relies on the sample
    // database being called host.db.
    ASSERT_EQ(::symlink("host.db", local(link).c_str()), 0);
    // A hard link has a path of its own and nothing to resolve, so comparing paths cannot reveal
    // that it is the database; the identity of the file has to be compared.
    ASSERT_EQ(::link(local(db).c_str(), local(hard).c_str()), 0);
    const struct
    {
        const char *name;
        const char *option;
        QString target;
    } cases[] = {
        {"the database as the PDF", "--pdf", db},
        {"the database as the spreadsheet", "--xlsx", db},
        {"a symbolic link to it", "--pdf", link},
        {"another name of the same file", "--xlsx", hard},
        {"its write-ahead log, open while the run reads", "--pdf", db + QStringLiteral("-wal")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult run =
            host({"--db", db, c.option, c.target, "--inventory", "1"}, offscreen());
        const std::string output = run.output.toStdString();
        EXPECT_EQ(run.exitCode, 4) << output;
        EXPECT_TRUE(run.output.contains(QStringLiteral("está aberto por esta execução"))) << output;
        // The cases share one database, so it is checked after each of them and damage is reported
        // under the case that did it.
        EXPECT_TRUE(stillTheDatabase(db));
        // Putting a new file in the link's place would spare the database but still lose the link.
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

TEST(SharedMachine, aLinkAnotherUserPlantedInASharedFolderDoesNotRedirectARootRun)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting a link as another user needs the superuser";
    const QString db = sampleDatabase();
    const QString dir = testsupport::tempDir();
    const QString shared = dir + QStringLiteral("/tmp-compartilhada");
    ASSERT_TRUE(QDir().mkdir(shared));
    // Open to everyone with the sticky bit, as /tmp is. The mode is set separately because the
    // umask would cut down the one given on creation.
    ASSERT_EQ(::chmod(local(shared).c_str(), 01777), 0);
    const QString victim = dir + QStringLiteral("/passwd");
    ASSERT_TRUE(testsupport::writeFile(victim, "root:x:0:0\n"));
    const QString created = dir + QStringLiteral("/cron-novo");
    const QString planted = shared + QStringLiteral("/sumario.pdf");
    const QString dangling = shared + QStringLiteral("/sumario.xlsx");
    // One link leads to an existing file, which a followed link would overwrite; the other leads
    // to nothing, so following it would create a file.
    ASSERT_EQ(::symlink(local(victim).c_str(), local(planted).c_str()), 0);
    ASSERT_EQ(::symlink(local(created).c_str(), local(dangling).c_str()), 0);
    // lchown changes the owner of the link itself. chown would follow it, giving away the victim
    // here and failing on the dangling link.
    ASSERT_EQ(::lchown(local(planted).c_str(), 4242, 4242), 0);
    ASSERT_EQ(::lchown(local(dangling).c_str(), 4242, 4242), 0);
    for (const auto &[option, target] :
         {std::pair{"--pdf", planted}, std::pair{"--xlsx", dangling}}) {
        SCOPED_TRACE(option);
        const ProcessResult run =
            host({"--db", db, option, target, "--inventory", "1"}, offscreen());
        EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("link simbólico de outro usuário")))
            << run.output.toStdString();
    }
    EXPECT_EQ(testsupport::fileContents(victim), "root:x:0:0\n");
    EXPECT_FALSE(QFileInfo::exists(created));
}

TEST(SharedMachine, eachHostReadsTheParametersItHandedOverAndNoOneElses)
{
    const QString db = sampleDatabase();
    const QString dir = QFileInfo(db).path();
    // A row another session left in the shared table (a host of an older kind, killed).
    sqlite(db, QStringLiteral("INSERT INTO QUELA__QUELA_SESSION VALUES ('*BDE*LANGUAGE', 0, '2')"));
    // An unknown inventory: the run says so in the language it was handed.
    const ProcessResult english = host({"--db", db, "--language", "3", "--pdf",
                                        dir + QStringLiteral("/a.pdf"), "--inventory", "99999"},
                                       offscreen());
    EXPECT_EQ(english.exitCode, 4) << english.output.toStdString();
    EXPECT_TRUE(english.output.contains(QStringLiteral("Inventory 99999 not found.")))
        << english.output.toStdString();
    // The other session's row is still there and is the only one: the run neither took it away nor
    // left its own parameters behind.
    EXPECT_EQ(sqlite(db, QStringLiteral("SELECT NAME || '=' || C_VALUE FROM QUELA__QUELA_SESSION")),
              QStringLiteral("*BDE*LANGUAGE=2"));

    // Two hosts at once, each in its own language, a few times over.
    QString script;
    // Four pairs make eight overlapping runs, started in the background 0.05 s apart.
    for (int pair = 0; pair < 4; ++pair) {
        for (const char *language : {"2", "3"}) {
            // grep keeps only the message and sed puts the language handed over in front, so a run
            // that read its neighbour's parameters would show as "3: Inventario" and miss the
            // counts below. The first arg call fills %1 to %4 and the next one %5, giving files
            // such as 0-2.pdf.
            script += QStringLiteral("(%1 --db %2 --language %3 --pdf %4/%5-%3.pdf "
                                     "--inventory 99999 2>&1 | grep -o 'Invent.*encontrado\\|"
                                     "Inventory.*found' | sed 's/^/%3: /') & sleep 0.05; ")
                          .arg(quoted(hostPath()), quoted(db), QLatin1String(language), quoted(dir))
                          .arg(pair);
        }
    }
    script += QStringLiteral("wait");
    QProcessEnvironment env = offscreen();
    const ProcessResult runs =
        runProcess(QStringLiteral("bash"), {QStringLiteral("-c"), script}, env, 240000);
    const std::string output = runs.output.toStdString();
    EXPECT_EQ(runs.output.count(QStringLiteral("2: Inventario 99999 no encontrado")), 4) << output;
    EXPECT_EQ(runs.output.count(QStringLiteral("3: Inventory 99999 not found")), 4) << output;
    // Still just the row planted at the start, after all eight runs.
    EXPECT_EQ(sqlite(db, QStringLiteral("SELECT count(*) FROM QUELA__QUELA_SESSION")),
              QStringLiteral("1"));
}

TEST(SharedMachine, aBatchRunWhoseParametersDidNotArriveFailsAndWritesNothing)
{
    const QString db = sampleDatabase();
    const QString pdf = QFileInfo(db).path() + QStringLiteral("/sumario.pdf");
    // DBSync cannot read the hand-over; the report itself would still run.
    sqlite(db, QStringLiteral("DROP TABLE QUELA__QUELA_SESSION"));
    const ProcessResult run = host({"--db", db, "--pdf", pdf, "--inventory", "1"}, offscreen());
    const std::string output = run.output.toStdString();
    EXPECT_EQ(run.exitCode, 4) << output;
    EXPECT_TRUE(run.output.contains(QStringLiteral("no such table: QUELA__QUELA_SESSION")))
        << output;
    EXPECT_TRUE(run.output.contains(QStringLiteral("DBSync"))) << output;
    // The exit code alone would not show a report left behind under the expected name.
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST(SharedMachine, aRunStartedUnderNohupGoesOnThroughAHangUp)
{
    const QString db = sampleDatabase();
    const QString pdf = QFileInfo(db).path() + QStringLiteral("/sumario.pdf");
    // The hang-up comes again and again until the run has ended.
    const QString script =
        QStringLiteral("trap '' HUP; %1 --db %2 --pdf %3 --inventory 1 --labels --basis 0 & "
                       "p=$!; while kill -HUP $p 2>/dev/null; do sleep 0.02; done; wait $p; "
                       "echo \"exit=$?\"")
            .arg(quoted(hostPath()), quoted(db), quoted(pdf));
    // An ignored signal stays ignored in the programs a shell starts, which is the state nohup
    // creates, so the trap has to come before the host. The kill loop ends once the process is
    // gone, and wait still yields its exit status.
    const ProcessResult run =
        runProcess(QStringLiteral("bash"), {QStringLiteral("-c"), script}, offscreen(), 120000);
    EXPECT_TRUE(run.output.contains(QStringLiteral("exit=0"))) << run.output.toStdString();
    // A zero exit could still leave a damaged file, so qpdf checks the structure of the PDF.
    EXPECT_EQ(runProcess(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).exitCode, 0);
}

TEST(SharedMachine, aSpreadsheetStaysWellFormedWhateverTheDescriptionsHold)
{
    const QString db = sampleDatabase();
    const QString xlsx = QFileInfo(db).path() + QStringLiteral("/sumario.xlsx");
    // Characters XML has no place for, and a control character.
    sqlite(db, QStringLiteral("UPDATE QUELA_VEN__PRODUTO SET DESCRICAO = DESCRICAO || ' ' || "
                              "char(65534) || char(65535) || char(1)"));
    const ProcessResult run = host({"--db", db, "--xlsx", xlsx, "--inventory", "1"}, offscreen());
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const auto sheets = testsupport::readWorkbook(xlsx);
    ASSERT_FALSE(sheets.empty());
    int replaced = 0;
    for (const auto &row : sheets[0].rows) {
        for (const auto &cell : row) {
            // Every cell is read as text, so numbers pass through the same checks and simply do
            // not match the ending.
            const QString text = cell.value.toString();
            // The control character stays, in the format's own escape, which this reader
            // leaves as it is.
            if (text.endsWith(QStringLiteral(" \uFFFD\uFFFD_x0001_")))
                ++replaced;
            EXPECT_FALSE(text.contains(QChar(0xFFFE)) || text.contains(QChar(0xFFFF)));
        }
    }
    // Without this the test would pass even if no changed description had reached the first sheet.
    EXPECT_GT(replaced, 0);
}

TEST(SharedMachine, aReadOnlyUserReadsWhatOthersCommitted)
{
    // Running setpriv with --help only finds out whether the program is there.
    if (::geteuid() != 0 ||
        runProcess(QStringLiteral("setpriv"), {QStringLiteral("--help")}).exitCode != 0)
        GTEST_SKIP() << "reading as another user needs the superuser and setpriv";
    const QString db = sampleDatabase();
    // Others may enter the folder and read the database but create nothing in it, so the reader
    // depends on the log files that the writer's open connection keeps in place.
    ASSERT_EQ(::chmod(local(QFileInfo(db).path()).c_str(), 0755), 0);
    ASSERT_EQ(::chmod(local(db).c_str(), 0644), 0);
    const QString before = sqlite(db, QStringLiteral("SELECT count(*) FROM QUELA__ERRO_MENSAGEM"));
    // A writer commits a row and stays, so that it is in the write-ahead log only.
    const QString script =
        QStringLiteral("(printf 'PRAGMA wal_autocheckpoint=0;\\nINSERT INTO QUELA__ERRO_MENSAGEM "
                       "VALUES (\\x27ORA-99999\\x27, \\x27nova\\x27);\\n.shell sleep 3\\n' | "
                       "sqlite3 %1) & sleep 1; "
                       "echo 'select count(*) as n from quela.erro_mensagem;' | "
                       "setpriv --reuid=65534 --regid=65534 --clear-groups %2 sql %1; wait")
            .arg(quoted(db), quoted(testsupport::buildDir() + QStringLiteral("/hostdb")));
    // The writer commits at once and stays for three seconds; the reader starts after one, in
    // between. Automatic checkpoints are off, and closing the last connection would move the row
    // into the main file, so the writer must outlast the reader. printf turns \x27 into the quotes
    // SQL needs, which cannot be written inside the shell's single quotes.
    const ProcessResult run =
        runProcess(QStringLiteral("bash"), {QStringLiteral("-c"), script}, {}, 60000);
    const QStringList lines = run.output.trimmed().split(u'\n');
    // The count is the last line of the output. A reader that saw only the main file would give
    // the old number, one less.
    EXPECT_EQ(lines.last(), QString::number(before.toInt() + 1)) << run.output.toStdString();
}

} // namespace
