// Bad input to the command lines of quela-host and hostdb: missing, extra, malformed and
// hostile arguments. Each gets a clear message and its documented exit code, ends by itself,
// and creates or changes nothing it should not.
#include "HostProcess.h"
#include "PdfTools.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace hostprocess;

QString hostdbPath()
{
    return testsupport::buildDir() + QStringLiteral("/hostdb");
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper: the
// caller goes on with the failure recorded.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The marker for an unreadable file keeps a deleted file distinct from an empty one when contents
// are compared.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Prepares files and folders in a temporary folder, runs each row of a table as a separate
// process, then compares what is left in the folder with what was there before. The rows share
// these files, so a run that damages one shows up in the checks at the end.
TEST(CommandLine, BadInputGetsAClearMessageAndItsExitCode)
{
    const QString host = hostPath();
    const QString hostdb = hostdbPath();
    const QString db = sampleDatabase();
    const QString dir = testsupport::tempDir();
    // The blank in the name is deliberate. The folder serves twice: as a folder given where a file
    // is expected, and as the place for the two files with difficult names.
    const QString folder = dir + QStringLiteral("/uma pasta");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString text = dir + QStringLiteral("/texto.db");
    writeFile(text, "not a database\n");
    // The output path of many failing runs; its content must survive them all.
    const QString kept = dir + QStringLiteral("/anterior.pdf");
    writeFile(kept, "anterior");
    const QString readOnlyDb = dir + QStringLiteral("/somente-leitura.db");
    ASSERT_TRUE(QFile::copy(db, readOnlyDb));
    // Taken before any run, for the byte comparison at the end.
    const QByteArray readOnlyContent = contentOf(readOnlyDb);
    const QString readOnlyFolder = dir + QStringLiteral("/protegida");
    ASSERT_TRUE(QDir().mkpath(readOnlyFolder));
    // Quotes, a semicolon, a dollar and parentheses mean something to a shell; the name must reach
    // the program, and the disk, unchanged.
    const QString hostile = folder + QStringLiteral("/a \"b' c;$(x).pdf");
    const QString hostileDb = folder + QStringLiteral("/n \"q' $HOME.db");

    // Made read-only after the copies; the flags come off when the test ends.
    std::vector<std::unique_ptr<testsupport::ReadOnlyFolder>> readOnly;
    // The guards must live through all the runs. The file to be kept goes first, since the next
    // statement asks the front guard.
    for (const QString &path : {kept, readOnlyDb, readOnlyFolder})
        readOnly.push_back(std::make_unique<testsupport::ReadOnlyFolder>(path));
    // The answer for the first path stands for all three.
    const bool protectedFiles = readOnly.front()->isReadOnly();

    // Complete but for --inventory: used as it is, it is the row for the missing option, and other
    // rows append the inventory and more.
    const QStringList batch{host, "--db", db, "--pdf", dir + "/novo.pdf"};
    const struct
    {
        const char *name;
        QStringList command;
        // The two programs number their failures differently. In the quela-host rows 1 is a
        // refused option, 2 a database or library that cannot be used, 4 a summary that could not
        // be made. In the hostdb rows 2 is a refused command line and 1 a failure while doing the
        // work. So inventory 12a ends with 1, but the 23-digit number passes the option check and
        // ends with 4, as an inventory not found.
        int exitCode;
        // Only a fragment, looked for anywhere in the output, so the wording around it may change.
        const char *message;
        // Text for the program's standard input. Rows that leave out the last two members get no
        // text and run on every file system.
        const char *input = "";
        bool needsReadOnly = false;
    } cases[] = {
        // quela-host: options
        {"host: unknown option", {host, "--frobnicate"}, 1, "bad option --frobnicate"},
        {"host: extra argument", {host, "extra"}, 1, "bad option extra"},
        {"host: option without its value", {host, "--db"}, 1, "--db needs a value"},
        // An empty name would have fallen back to the sample or the default library.
        {"host: empty database", {host, "--db", ""}, 1, "--db needs a value, not an empty one"},
        {"host: empty ODBC string", {host, "--odbc", ""}, 1, "--odbc needs a value, not an empty"},
        {"host: empty library", {host, "--library", ""}, 1, "--library needs a value, not an"},
        {"host: cycles not a number", {host, "--cycles", "abc"}, 1, "bad cycles 'abc'"},
        {"host: cycles huge", {host, "--cycles", "99999999999"}, 1, "bad cycles"},
        {"host: cycles negative", {host, "--cycles", "-1"}, 1, "bad cycles '-1'"},
        {"host: language not a number", {host, "--language", "abc"}, 1, "bad language 'abc'"},
        {"host: language out of range", {host, "--language", "7"}, 1, "from 1 to 3"},
        {"host: company negative", {host, "--company", "-5"}, 1, "bad company '-5'"},
        {"host: parameter without a name", {host, "--param", "=1"}, 1, "--param wants NAME=VALUE"},
        {"host: --db and --odbc", {host, "--db", db, "--odbc", "DSN=x"}, 1, "exclude each other"},
        {"host: --pdf without --inventory", batch, 1,
         "needs --pdf FILE or --xlsx FILE, and --inventory N"},
        {"host: inventory not a number", batch + QStringList{"--inventory", "12a"}, 1,
         "bad inventory '12a'"},
        {"host: inventory negative", batch + QStringList{"--inventory", "-1"}, 1,
         "bad inventory '-1'"},
        {"host: inventory huge", batch + QStringList{"--inventory", "99999999999999999999999"}, 4,
         "Inventário 99999999999999999999999 não encontrado."},
        {"host: basis out of range", batch + QStringList{"--inventory", "1", "--basis", "9"}, 1,
         "bad basis '9'"},
        {"host: table not a number",
         batch + QStringList{"--inventory", "1", "--basis", "2", "--table", "abc"}, 1,
         "bad table 'abc'"},
        // quela-host: files
        {"host: no such database",
         {host, "--db", dir + "/nada.db", "--pdf", kept, "--inventory", "1"},
         2,
         "no host database at"},
        {"host: database not SQLite",
         {host, "--db", text, "--pdf", kept, "--inventory", "1"},
         2,
         "file is not a database"},
        {"host: database a folder",
         {host, "--db", folder, "--pdf", kept, "--inventory", "1"},
         2,
         "unable to open database file"},
        {"host: database read-only",
         {host, "--db", readOnlyDb, "--pdf", dir + "/novo.pdf", "--inventory", "1"},
         4,
         "attempt to write a readonly database",
         "",
         true},
        {"host: library a folder",
         {host, "--db", db, "--library", folder, "--pdf", kept, "--inventory", "1"},
         2,
         "cannot load the library"},
        {"host: PDF a folder",
         {host, "--db", db, "--pdf", folder, "--inventory", "1"},
         4,
         "Is a directory"},
        {"host: PDF in a missing folder",
         {host, "--db", db, "--pdf", dir + "/falta/x.pdf", "--inventory", "1"},
         4,
         "No such file or directory"},
        {"host: PDF read-only",
         {host, "--db", db, "--pdf", kept, "--inventory", "1"},
         4,
         "Não foi possível gravar o arquivo",
         "",
         true},
        {"host: PDF in a read-only folder",
         {host, "--db", db, "--pdf", readOnlyFolder + "/x.pdf", "--inventory", "1"},
         4,
         "Não foi possível gravar o arquivo",
         "",
         true},
        {"host: PDF named with blanks, quotes and a dollar",
         {host, "--db", db, "--pdf", hostile, "--inventory", "1"},
         0,
         "summary written"},
        // hostdb
        {"hostdb: no command", {hostdb}, 2, "hostdb: no command given"},
        {"hostdb: unknown command", {hostdb, "drop"}, 2, "unknown command 'drop'"},
        {"hostdb: create without a file", {hostdb, "create"}, 2, "no database file given"},
        {"hostdb: create over a file", {hostdb, "create", text}, 2, "already exists"},
        {"hostdb: create over a folder", {hostdb, "create", folder}, 2, "already exists"},
        {"hostdb: create in a missing folder",
         {hostdb, "create", dir + "/falta/x.db"},
         1,
         "cannot create"},
        {"hostdb: create in a read-only folder",
         {hostdb, "create", readOnlyFolder + "/x.db"},
         1,
         "cannot create",
         "",
         true},
        {"hostdb: products not a number",
         {hostdb, "create", dir + "/x.db", "--products", "abc"},
         2,
         "--products must be a whole number from 0 to 10000000, not 'abc'"},
        {"hostdb: products negative",
         {hostdb, "create", dir + "/x.db", "--products", "-1"},
         2,
         "not '-1'"},
        {"hostdb: labels huge",
         {hostdb, "create", dir + "/x.db", "--labels", "99999999999"},
         2,
         "not '99999999999'"},
        {"hostdb: option without its value",
         {hostdb, "create", dir + "/x.db", "--seed"},
         2,
         "option --seed needs a value"},
        {"hostdb: unknown option",
         {hostdb, "create", dir + "/x.db", "--frob", "1"},
         2,
         "unknown option --frob"},
        {"hostdb: extra argument", {hostdb, "sql", db, "extra"}, 2, "unexpected argument 'extra'"},
        {"hostdb: create named with blanks, quotes and a dollar",
         {hostdb, "create", hostileDb, "--products", "1", "--labels", "1"},
         0,
         "created"},
        {"hostdb: summary without inventory",
         {hostdb, "summary", db},
         2,
         "--inventory N is required"},
        {"hostdb: inventory not a number",
         {hostdb, "summary", db, "--inventory", "abc"},
         2,
         "not 'abc'"},
        {"hostdb: basis 2 without a table",
         {hostdb, "summary", db, "--inventory", "1", "--basis", "2"},
         2,
         "needs --table SEQ"},
        {"hostdb: summary of a folder",
         {hostdb, "summary", folder, "--inventory", "1"},
         2,
         "is not a database file"},
        {"hostdb: summary of no database",
         {hostdb, "summary", text, "--inventory", "1"},
         1,
         "texto.db: file is not a database"},
        {"hostdb: sql on no database",
         {hostdb, "sql", text},
         1,
         "texto.db: file is not a database"},
        {"hostdb: sql writing a read-only database",
         {hostdb, "sql", readOnlyDb},
         1,
         "attempt to write a readonly database",
         "delete from quela_fis.empresa;",
         true},
    };
    QProcessEnvironment env;
    env.insert(QStringLiteral("SUMARIO_ROLE_PASSWORD"), QStringLiteral("segredo"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Where the flags have no effect, for instance for root, these runs would succeed and fail
        // the row wrongly.
        if (c.needsReadOnly && !protectedFiles)
            continue; // this file system cannot make a file read-only for root
        // Set again for each row, so that the SQL of one row does not reach the next.
        env.insert(QStringLiteral("INPUT"), QString::fromUtf8(c.input));
        // The word after the script becomes $0 and the command starts at $1, so "$@" passes each
        // argument on whole, blanks and quotes included. For the unknown option, $1 is the host's
        // path and $2 is --frobnicate. The pipe gives standard input an end: a program that reads
        // it gets the text and a newline, then end of file, instead of waiting. Without pipefail a
        // pipeline's status is that of its last command, so the exit code is the tested program's.
        const ProcessResult run =
            runProcess(QStringLiteral("bash"),
                       QStringList{"-c", "printf '%s\\n' \"$INPUT\" | \"$@\"", "bash"} + c.command,
                       env, 60000);
        const std::string output = run.output.toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << output;
        EXPECT_TRUE(run.output.contains(QString::fromUtf8(c.message))) << output;
        // A failed run must not report success as well.
        if (c.exitCode != 0) {
            EXPECT_FALSE(run.output.contains(QStringLiteral("summary written"))) << output;
        }
    }
    // Destroys the guards before the folder is examined, so the checks below see the files with
    // the flags off.
    readOnly.clear();
    // Nothing made but what the two good runs made; nothing changed.
    EXPECT_EQ(QDir(dir)
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .join(u' ')
                  .toStdString(),
              "anterior.pdf protegida somente-leitura.db texto.db uma pasta");
    // One file comes from each row that expects exit code 0: the PDF and the database. The names
    // contain blanks, hence the bar as separator; entryList sorts by name, which puts a before n.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u'|').toStdString(),
              "a \"b' c;$(x).pdf|n \"q' $HOME.db");
    // Neither the PDF nor the database aimed at this folder may leave even a partial file.
    EXPECT_TRUE(QDir(readOnlyFolder).isEmpty());
    // Covers the runs that stop at the database or the library as well as the one refused when
    // writing: none may empty the old PDF first.
    EXPECT_EQ(contentOf(kept), QByteArray("anterior"));
    // Opened as a database by both programs and given to create as an existing target.
    EXPECT_EQ(contentOf(text), QByteArray("not a database\n"));
    // Covers both the batch run and the delete statement against the read-only copy.
    EXPECT_EQ(contentOf(readOnlyDb), readOnlyContent);
}

} // namespace
