/*
 * Builds the paths and environments for tests that run the host as a separate process, and runs
 * programs to completion with a time limit. runProcess does the work for both plain and Xvfb runs,
 * merging the two output channels into one text.
 */
#include "HostProcess.h"

#include "TestSupport.h"
#include "hostdb/SampleData.h"

#include <QProcess>
#include <QStandardPaths>

namespace hostprocess {

QString libraryPath()
{
    return testsupport::buildDir() + QStringLiteral("/libsumario_inventario.so");
}

QString hostPath()
{
    return testsupport::buildDir() + QStringLiteral("/host/quela-host");
}

ProcessResult runProcess(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &extra, int timeoutMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Drops the caller's display settings so that a run on a desktop behaves like one without. The
    // extra variables go in afterwards, which lets offscreen() put QT_QPA_PLATFORM back.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(extra);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ProcessResult run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // The second wait lets the killed process end before its output is read and the QProcess
        // is destroyed.
        process.waitForFinished();
        run.output = QStringLiteral("timed out\n");
    }
    run.output += QString::fromUtf8(process.readAll());
    // A killed process counts as crashed, so its result keeps the exit code that ProcessResult
    // starts with.
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}

QProcessEnvironment offscreen()
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

QString sampleDatabase(const hostdb::SampleOptions &options)
{
    const QString path = testsupport::tempDir() + QStringLiteral("/host.db");
    hostdb::createSampleDatabase(path, QStringLiteral("segredo"), options);
    return path;
}

void HostUnderXvfb::SetUp()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
}

ProcessResult HostUnderXvfb::runUnderXvfb(const QStringList &hostArguments,
                                          const QStringList &steps)
{
    // With -a xvfb-run picks a free display number, and -s passes the screen size to the server.
    // The later "--" separates the host's arguments from the script's steps.
    QStringList arguments{
        QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
        testsupport::sourceDir() + QStringLiteral("/tests/plugin/host_e2e.sh"), hostPath()};
    arguments += hostArguments;
    arguments += QStringLiteral("--");
    arguments += steps;
    return runProcess(QStringLiteral("xvfb-run"), arguments);
}

} // namespace hostprocess
