// A full disk is a failure for every writer: the batch PDF of the host stand-in and the hostdb
// tool. Each says so, exits with its failure code, leaves the previous file as it was and
// nothing half-made beside it.
#include "HostProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace hostprocess;

QString hostdbPath()
{
    return testsupport::buildDir() + QStringLiteral("/hostdb");
}

// Runs the command with its standard output on /dev/full; or, given a size, with FULL (the
// folder of the command's output) on a file system of that size, seeded with a copy of the
// file SEED. Under the run's own mount namespace: exit code 77 when the system allows none.
ProcessResult runOnFullDisk(const QStringList &command, const QString &full = {}, qint64 bytes = 0,
                            const QString &seed = {})
{
    QProcessEnvironment env = offscreen();
    env.insert(QStringLiteral("SUMARIO_ROLE_PASSWORD"), QStringLiteral("segredo"));
    if (bytes == 0) {
        return runProcess(
            QStringLiteral("bash"),
            QStringList{"-c", "exec \"$@\" > /dev/full <<< 'select 1 as x;'", "bash"} + command,
            env, 120000);
    }
    env.insert(QStringLiteral("FULL"), full);
    env.insert(QStringLiteral("SEED"), seed);
    const QString script =
        QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$FULL\" 2>/dev/null || exit 77\n"
                       "[ -z \"$SEED\" ] || cp \"$SEED\" \"$FULL/\"\n"
                       "\"$@\"; rc=$?\n"
                       "[ -z \"$SEED\" ] || ! cmp -s \"$SEED\" \"$FULL/${SEED##*/}\" ||"
                       " echo 'test: previous file untouched'\n"
                       "echo \"test: left [$(ls -A \"$FULL\" | tr '\\n' ' ')]\"\n"
                       "exit $rc\n")
            .arg(bytes);
    return runProcess(QStringLiteral("unshare"),
                      QStringList{"-rm", "bash", "-c", script, "bash"} + command, env, 120000);
}

TEST(FullDisk, EveryWriterFailsCleanly)
{
    const QString db = sampleDatabase();
    const QString full = testsupport::tempDir();
    const QString previous = testsupport::tempDir() + QStringLiteral("/anterior.pdf");
    const QStringList batch{hostPath(), "--db", db, "--inventory", "1", "--labels", "--pdf"};
    // A good run first: the file a failed run must leave as it is.
    const ProcessResult good =
        runProcess(batch.first(), batch.mid(1) + QStringList{previous}, offscreen(), 120000);
    ASSERT_EQ(good.exitCode, 0) << good.output.toStdString();
    const qint64 size = QFileInfo(previous).size();
    ASSERT_GT(size, 8192);

    const QString untouched = QStringLiteral("test: previous file untouched");
    const struct
    {
        const char *name;
        QStringList command;
        qint64 bytes; // of the file system holding the output; 0: standard output to /dev/full
        int exitCode;
        QStringList said;
    } cases[] = {
        {"the batch PDF to /dev/full",
         batch + QStringList{"/dev/full"},
         0,
         4,
         {"No space left on device"}},
        // Room for the previous file and half of the new one: the disk fills after the pages.
        {"the batch PDF filling the disk half-way",
         batch + QStringList{full + "/anterior.pdf"},
         size + size / 2,
         4,
         {"No space left on device", untouched, "test: left [anterior.pdf ]"}},
        {"hostdb summary",
         {hostdbPath(), "summary", db, "--inventory", "1"},
         0,
         1,
         {"hostdb: cannot write the output: No space left on device"}},
        {"hostdb sql",
         {hostdbPath(), "sql", db},
         0,
         1,
         {"hostdb: cannot write the output: No space left on device"}},
        {"hostdb create",
         {hostdbPath(), "create", full + "/nova.db"},
         64 << 10,
         1,
         {"hostdb: cannot create", "test: left []"}},
    };
    int skipped = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult run =
            runOnFullDisk(c.command, full, c.bytes, c.command.contains("--pdf") ? previous : "");
        const std::string output = run.output.toStdString();
        if (c.bytes && run.exitCode == 77) {
            std::printf("skipped '%s': no mount namespace for a small file system\n", c.name);
            ++skipped;
            continue;
        }
        EXPECT_EQ(run.exitCode, c.exitCode) << output;
        for (const QString &line : c.said)
            EXPECT_TRUE(run.output.contains(line)) << line.toStdString() << "\n" << output;
        EXPECT_FALSE(run.output.contains(QStringLiteral("summary written"))) << output;
    }
    if (skipped)
        GTEST_SKIP() << skipped << " cases need a mount namespace";
}

} // namespace
