/*
 * Starts the host and other programs as child processes for the tests and turns what the probe and
 * the end-to-end script leave behind into values to compare. Every launch ends in runProcess: the
 * Xvfb fixture wraps the host in a script with its steps, and the probed fixture adds the
 * environment of the widget probe before handing over to it. The probe's files are read from the
 * folder chosen in SetUp, so they are there only after a probed run.
 */
#include "HostProcess.h"

#include "TestSupport.h"
#include "hostdb/SampleData.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

namespace hostprocess {

QString libraryPath()
{
    return testsupport::buildDir() + QStringLiteral("/libsumario_inventario.so");
}

QString hostPath()
{
    return testsupport::buildDir() + QStringLiteral("/host/quela-host");
}

// Blocks until the program ends or the time runs out. A run that crashed or was killed leaves
// exitCode at its initial value, since only a normal exit sets it.
ProcessResult runProcess(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &extra, int timeoutMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed before extra is merged, so the child cannot reach the developer's own display, yet a
    // caller can still choose a platform, as offscreen() does.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(extra);
    QProcess process;
    process.setProcessEnvironment(env);
    // Standard error lands in the same output, where the tests look for messages.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ProcessResult run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed process to be gone; what it had printed is then appended after the
        // timeout line.
        process.waitForFinished();
        run.output = QStringLiteral("timed out\n");
    }
    run.output += QString::fromUtf8(process.readAll());
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}

// Holds this one variable only; runProcess lays it over the system environment.
QProcessEnvironment offscreen()
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Cuts one window out of a picture of the whole screen, at the place the script reported. The
// count starts at zero, so shot 1 takes the second reported window. Returns false when no window
// was reported or the image cannot be read or saved.
bool saveWindowShot(const ProcessResult &run, int shot, const QString &screen, const QString &file)
{
    static const QRegularExpression place(
        QStringLiteral("e2e: window at (\\d+),(\\d+) size (\\d+)x(\\d+)"));
    auto matches = place.globalMatch(run.output);
    QRegularExpressionMatch m;
    for (int i = 0; i <= shot && matches.hasNext(); ++i)
        m = matches.next();
    if (!m.hasMatch())
        return false;
    const QRect window(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                       m.captured(4).toInt());
    return QImage(screen).copy(window).save(file);
}

QString sampleDatabase(const hostdb::SampleOptions &options)
{
    const QString path = testsupport::tempDir() + QStringLiteral("/host.db");
    hostdb::createSampleDatabase(path, QStringLiteral("segredo"), options);
    return path;
}

void HostUnderXvfb::SetUp()
{
    if (!testsupport::haveXvfb())
        GTEST_SKIP() << "Xvfb and xdotool are needed";
}

// The double dash separates the host's arguments from the steps, both of which are lists of any
// length.
ProcessResult HostUnderXvfb::runUnderXvfb(const QStringList &hostArguments,
                                          const QStringList &steps,
                                          const QProcessEnvironment &extra)
{
    QStringList arguments{testsupport::sourceDir() + QStringLiteral("/tests/host/host_e2e.sh"),
                          hostPath()};
    arguments += hostArguments;
    arguments += QStringLiteral("--");
    arguments += steps;
    return runProcess(testsupport::withX(), arguments, extra);
}

void ProbedHost::SetUp()
{
    // A skip in the base returns only from the base's SetUp, so the lines below still run; the
    // test body does not.
    HostUnderXvfb::SetUp();
#ifdef __SANITIZE_ADDRESS__
    // A library preloaded ahead of the sanitizer's runtime stops the sanitized host at start.
    GTEST_SKIP() << "the widget probe is not preloaded into a sanitized host";
#endif
    m_dir = testsupport::tempDir();
}

ProcessResult ProbedHost::runProbed(const QStringList &hostArguments, const QStringList &steps,
                                    QProcessEnvironment env)
{
    // Passed under a name the dynamic linker ignores, unlike LD_PRELOAD, so the probe is not
    // loaded into the wrapper and the shell as well.
    env.insert(QStringLiteral("E2E_PRELOAD"),
               testsupport::buildDir() + QStringLiteral("/tests/libsumario_widget_probe.so"));
    env.insert(QStringLiteral("SUMARIO_PROBE_DIR"), m_dir);
    return runUnderXvfb(hostArguments, steps, env);
}

QString ProbedHost::textsFile(const QString &name) const
{
    return m_dir + u'/' + name + QStringLiteral(".txt");
}

// Reads one dump, a line per text with six fields split by tabs, the fourth being
// x,y,width,height. Lines with another number of fields are skipped, and a file that cannot be
// opened gives an empty list.
QList<ProbedText> ProbedHost::texts(const QString &name) const
{
    QList<ProbedText> dump;
    QFile file(textsFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return dump;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList f = line.split(u'\t');
        if (f.size() != 6)
            continue;
        const QStringList xywh = f[3].split(u',');
        QString text = f[5];
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"))
            .replace(QStringLiteral("\\t"), QStringLiteral("\t"))
            .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        dump.append({f[0], f[1], f[2],
                     QRect(xywh.value(0).toInt(), xywh.value(1).toInt(), xywh.value(2).toInt(),
                           xywh.value(3).toInt()),
                     f[4], text});
    }
    return dump;
}

QStringList ProbedHost::progressStates() const
{
    return QString::fromUtf8(testsupport::fileContents(m_dir + QStringLiteral("/progress.txt")))
        .split(u'\n', Qt::SkipEmptyParts);
}

// The first match in dump order wins. An empty result means either no such entry or an entry with
// empty text.
QString textOf(const QList<ProbedText> &dump, const QString &object, const QString &kind)
{
    for (const ProbedText &t : dump)
        if (t.object == object && t.kind == kind)
            return t.text;
    return {};
}

// Ignores the kind, so the object's first entry gives the place; a null rectangle means it is not
// in the dump.
QRect placeOf(const QList<ProbedText> &dump, const QString &object)
{
    for (const ProbedText &t : dump)
        if (t.object == object)
            return t.place;
    return {};
}

} // namespace hostprocess
