// What a host may do with its own connection around the library's calls, through the real
// library loaded by the host stand-in: keep a cursor of its own open through the unload, close
// the connection before LibExit, reconnect and call DBSync again. Each order writes the summary,
// leaves the host's connection answering, and (under valgrind, when installed) touches no freed
// memory.
#include "HostProcess.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

using namespace hostprocess;

TEST(HostConnectionOrder, EveryOrderTheHostMayChooseIsSafe)
{
    const QString db = sampleDatabase();
    const QString pdf = testsupport::tempDir() + QStringLiteral("/ordem.pdf");
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer already watches every access of the host built with it, and valgrind
    // cannot run such a program.
    const QString valgrind;
#else
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
#endif
    const struct
    {
        const char *name;
        QStringList options;
        bool underValgrind;
    } cases[] = {
        {"a cursor of the host's own open through the unload", {"--host-cursor"}, true},
        {"the cursor open, the library loaded again", {"--host-cursor", "--cycles", "2"}, false},
        {"closed before LibExit", {"--close-first"}, true},
        {"reconnected, DBSync again", {"--reconnect"}, true},
        {"the cursor open, closed before LibExit", {"--host-cursor", "--close-first"}, false},
        {"the cursor open, reconnected", {"--host-cursor", "--reconnect"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pdf);
        const QStringList host =
            QStringList{"--db", db, "--pdf", pdf, "--inventory", "1"} + c.options;
        const bool checked = c.underValgrind && !valgrind.isEmpty();
        const ProcessResult run =
            checked
                ? runProcess(valgrind, QStringList{"-q", "--error-exitcode=9", hostPath()} + host)
                : runProcess(hostPath(), host);
        const std::string output = run.output.toStdString();
        EXPECT_EQ(run.exitCode, 0) << output;
        EXPECT_TRUE(run.output.contains(QStringLiteral("summary written"))) << output;
        EXPECT_TRUE(run.output.contains(QStringLiteral("library unloaded"))) << output;
        EXPECT_FALSE(run.output.contains(QStringLiteral("Invalid "))) << output;
        EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    }
}

} // namespace
