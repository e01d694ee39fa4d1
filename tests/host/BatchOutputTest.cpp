// The batch run's output file through the real library and the host stand-in: nothing waits on a
// target that cannot take a file, a killed run leaves the previous file whole and its own
// leftovers to the next run, the new file is on disk before its name is, and the request is
// the host's own.
#include "HostProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace hostprocess;

QStringList temporaries(const QString &folder)
{
    // The first pattern matches names that start with a dot, which QDir lists only with the Hidden
    // filter. The result holds bare names without the folder, so lists taken at different moments
    // can be compared.
    return QDir(folder).entryList({QStringLiteral(".*.tmp"), QStringLiteral("planilha-*")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

bool validPdf(const QString &file)
{
    // qpdf ends with 0 only if it found neither errors nor warnings, so a truncated, repaired or
    // absent file counts as invalid.
    return runProcess(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}).exitCode == 0;
}

TEST(BatchOutput, aPipeWithoutReaderIsRefusedWithoutWaiting)
{
    const QString db = sampleDatabase();
    for (const char *option : {"--pdf", "--xlsx"}) {
        SCOPED_TRACE(option);
        const QString fifo = testsupport::tempDir() + QStringLiteral("/saida");
        // Opening a pipe for writing normally blocks until someone opens it for reading, and
        // nobody does here. mkfifo() fails on an existing name, so the second pass relies on
        // tempDir() giving another folder.
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        QElapsedTimer clock;
        clock.start();
        const ProcessResult run =
            runProcess(hostPath(),
                       {QStringLiteral("--db"), db, QString::fromLatin1(option), fifo,
                        QStringLiteral("--inventory"), QStringLiteral("1")},
                       {}, 60000);
        const std::string output = run.output.toStdString();
        EXPECT_EQ(run.exitCode, 4) << output;
        EXPECT_TRUE(run.output.contains(QStringLiteral("sem leitor"))) << output;
        // Half of the 60000 ms passed to runProcess(), so a run that waits a long time and only
        // then gives the right code fails as well.
        EXPECT_LT(clock.elapsed(), 30000);
    }
}

// The new file's data and the folder's entry reach the disk around the rename, in that order.
TEST(BatchOutput, theNewFileIsFlushedBeforeItsNameAndTheFolderAfter)
{
    // A machine without strace fails the test instead of skipping it, so the missing check is
    // noticed.
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        GTEST_FAIL() << "strace is needed";
    const QString dir = testsupport::tempDir();
    const QString log = dir + QStringLiteral("/strace.log");
    const QString pdf = dir + QStringLiteral("/sumario.pdf");
    // -f follows the host's threads and child processes, and -y prints the path behind each
    // descriptor; without it an fsync call would show only a number and could not be tied to a
    // file. -o keeps the trace apart from the host's own output, and only the calls that flush or
    // rename are recorded.
    QStringList arguments = {
        QStringLiteral("-f"), QStringLiteral("-qq"),
        QStringLiteral("-y"), QStringLiteral("-esignal=none"),
        QStringLiteral("-o"), log,
        QStringLiteral("-e"), QStringLiteral("trace=fsync,fdatasync,rename,renameat,renameat2")};
#ifdef __SANITIZE_ADDRESS__
    // LeakSanitizer cannot work under ptrace; the host's other runs have the leak check.
    arguments << QStringLiteral("-E")
              << QStringLiteral("ASAN_OPTIONS=%1:detect_leaks=0")
                     .arg(qEnvironmentVariable("ASAN_OPTIONS"));
#endif
    // strace takes the first argument that is not an option as the program to run, so its own
    // options must all stand before the host's path.
    arguments << hostPath() << QStringLiteral("--db") << sampleDatabase() << QStringLiteral("--pdf")
              << pdf << QStringLiteral("--inventory") << QStringLiteral("1");
    const ProcessResult run = runProcess(QStringLiteral("strace"), arguments);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QStringList lines = QString::fromUtf8(testsupport::fileContents(log)).split(u'\n');
    // Matches a name such as .sumario.pdf.sumario-1a2b3c4d.tmp: hidden, built from the target's
    // name and ending in eight hexadecimal digits.
    const QRegularExpression temporary(
        QStringLiteral("\\.sumario\\.pdf\\.sumario-[0-9a-f]{8}\\.tmp"));
    // Positions in the trace, which stand for the order of the calls; -1 means that no such call
    // was seen.
    int renamed = -1, fileFlushed = -1, folderFlushed = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // The rename is tested first, and "sync(" then covers both fsync and fdatasync on the
        // temporary file. A flush of the folder counts only after the rename, since an earlier one
        // would not secure the new name. The angle brackets are those that -y puts around a path,
        // so a file inside the folder does not match.
        if (line.contains(QLatin1String("rename")) && line.contains(temporary))
            renamed = i;
        else if (line.contains(QLatin1String("sync(")) && line.contains(temporary))
            fileFlushed = i;
        else if (renamed >= 0 && line.contains(QLatin1String("fsync(")) &&
                 line.contains(u'<' + dir + u'>'))
            folderFlushed = i;
    }
    const std::string trace = lines.join(u'\n').toStdString();
    ASSERT_GE(renamed, 0) << trace;
    // The check against 0 is needed: a flush that was never seen is -1, which is also smaller than
    // renamed. The folder needs no such check, as -1 can never be greater than renamed.
    EXPECT_TRUE(fileFlushed >= 0 && fileFlushed < renamed) << trace;
    EXPECT_GT(folderFlushed, renamed) << trace;
}

// A scheduler stops runs at any moment; SIGKILL cannot be caught, the others can.
TEST(BatchOutput, killedRunsLeaveTheOldFileWholeAndNothingPilesUp)
{
    // About a second per PDF with labels.
    const QString db = sampleDatabase({900, 70000});
    const QString dir = testsupport::tempDir();
    const QString pdf = dir + QStringLiteral("/sumario.pdf");
    const QStringList arguments{QStringLiteral("--db"),        db,
                                QStringLiteral("--pdf"),       pdf,
                                QStringLiteral("--inventory"), QStringLiteral("1"),
                                QStringLiteral("--labels")};
    // The first run provides the old file that the killed runs must not damage, and its duration
    // sets the range for the random moments below.
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(runProcess(hostPath(), arguments).exitCode, 0);
    const qint64 runMs = clock.elapsed();
    ASSERT_TRUE(validPdf(pdf));

    // Seed and duration both appear in a failure message, because the delays depend on the two
    // together.
    const quint32 seed = QRandomGenerator::system()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", a run takes " << runMs << " ms");
    QRandomGenerator random(seed);
    const int interrupts[] = {SIGKILL, SIGTERM, SIGHUP, SIGINT};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // Twenty rounds over four signals give five kills with each; round 6, for example, takes 6 % 4
    // = 2, SIGHUP.
    for (int kill = 0; kill < 20; ++kill) {
        const int signal = interrupts[kill % 4];
        // With a run of 1000 ms the delay lies between 0 and 999 ms, so kills fall anywhere from
        // the start of the program to about its end.
        const int afterMs = int(random.bounded(quint32(runMs)));
        SCOPED_TRACE(testing::Message()
                     << "kill " << kill << ": signal " << signal << " after " << afterMs << " ms");
        // A run ended by SIGKILL cannot clean up, so leftovers of earlier rounds may be here
        // already. The list lets the check below look only for new ones.
        const QStringList before = temporaries(dir);
        QProcess host;
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start(hostPath(), arguments);
        ASSERT_TRUE(host.waitForStarted());
        QThread::msleep(afterMs);
        ::kill(pid_t(host.processId()), signal);
        ASSERT_TRUE(host.waitForFinished(60000));
        // A process ended by the signal itself is reported as CrashExit. SIGKILL always ends that
        // way, unless the run was over before it arrived; the other signals can too, if they come
        // before the host handles them.
        const bool caught = host.exitStatus() == QProcess::NormalExit;
        // Code 0 means that the run finished in spite of the signal. Any other code must be 128
        // plus the signal, so 143 for SIGTERM, 129 for SIGHUP and 130 for SIGINT.
        if (caught && host.exitCode() != 0) {
            // Caught during the batch run: its own partial file went with it.
            EXPECT_EQ(host.exitCode(), 128 + signal) << host.readAll().toStdString();
            for (const QString &name : temporaries(dir))
                EXPECT_TRUE(before.contains(name)) << name.toStdString();
        }
        // Holds after each kill, whichever way the run ended: the name must lead to a complete
        // file, be it the old one or a new one.
        EXPECT_TRUE(validPdf(pdf));
    }
    // A run left in peace must also remove what the killed ones left behind, so the folder ends
    // without temporaries.
    const ProcessResult clean = runProcess(hostPath(), arguments);
    EXPECT_EQ(clean.exitCode, 0) << clean.output.toStdString();
    EXPECT_TRUE(validPdf(pdf));
    EXPECT_EQ(temporaries(dir).join(u' ').toStdString(), "");
}

TEST(BatchOutput, aBatchRequestInheritedFromTheEnvironmentIsNotTheHosts)
{
    const QString pdf = testsupport::tempDir() + QStringLiteral("/herdado.pdf");
    QProcessEnvironment env = offscreen();
    // The variables ask for a PDF of inventory 1, but the command line does not. The host must
    // follow its own arguments, so it ends normally and writes no file.
    env.insert(QStringLiteral("SUMARIO_BATCH_PDF"), pdf);
    env.insert(QStringLiteral("SUMARIO_BATCH_INVENTORY"), QStringLiteral("1"));
    const ProcessResult run = runProcess(
        hostPath(), {QStringLiteral("--db"), sampleDatabase(), QStringLiteral("--non-modal")}, env,
        60000);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST(BatchOutput, anOdbcConnectionIsNeitherCutNorMadeUp)
{
    const QString db = sampleDatabase();
    const QString missing = testsupport::tempDir() + QStringLiteral("/nao-existe.db");
    const QString text = testsupport::tempDir() + QStringLiteral("/texto.db");
    ASSERT_TRUE(testsupport::writeFile(text, "not a database, just text\n"));
    // Both places are filled by one arg() call, which replaces them in a single pass; a percent
    // sign followed by a digit in the first path is therefore not taken for a place of its own.
    const QString keys = QStringLiteral("DRIVER={SumarioSQLite3};Database=%1;LoadExt=%2/"
                                        "libquela_hostdb.so;SumarioServer=hostdb;");
    const QString loadExt = testsupport::buildDir();
    // The two long strings fail differently if the length is squeezed into 16 bits: 40,000 turns
    // negative when signed, while 70,000 wraps to 70,000 - 65,536 = 4,464 and would pass for a
    // short string.
    const struct
    {
        const char *name;
        QString connection;
        const char *message;
    } cases[] = {
        {"40,000 characters", keys.arg(db, loadExt) + QStringLiteral("X=") + QString(40000, u'x'),
         "longer than 32767"},
        {"70,000 characters", keys.arg(db, loadExt) + QStringLiteral("X=") + QString(70000, u'x'),
         "longer than 32767"},
        {"a database that is not there", keys.arg(missing, loadExt), "no host database at"},
        // As with --db: the database cannot be opened, before any library is loaded.
        {"a file that is no database", keys.arg(text, loadExt), "file is not a database"},
    };
    QProcessEnvironment env;
    // unixODBC looks for its system configuration in this folder, and the driver named in the
    // connection string is resolved through it.
    env.insert(QStringLiteral("ODBCSYSINI"), testsupport::buildDir() + QStringLiteral("/odbc"));
    const QString pdf = testsupport::tempDir() + QStringLiteral("/odbc.pdf");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult run =
            runProcess(hostPath(),
                       {QStringLiteral("--odbc"), c.connection, QStringLiteral("--pdf"), pdf,
                        QStringLiteral("--inventory"), QStringLiteral("1")},
                       env, 60000);
        // Shortened for the failure message only, since a connection string of 70,000 characters
        // could flood it; the search for the expected text uses the whole output.
        const std::string output = run.output.left(2000).toStdString();
        EXPECT_EQ(run.exitCode, 2) << output;
        EXPECT_TRUE(run.output.contains(QLatin1String(c.message))) << output;
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
    // SQLite by default creates a database that does not exist when it is opened, so the refusal
    // must also leave no new file behind.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

} // namespace
