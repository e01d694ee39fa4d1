#pragma once

#include "hostdb/SampleData.h"

#include <QList>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// Runs the host stand-in and other programs the way a user at a shell would, for the tests that
// go through the real library.
namespace hostprocess {

QString libraryPath();
QString hostPath();

struct ProcessResult
{
    int exitCode = -1;
    QString output;
};

// The program runs in a clean environment: no display unless with_x.sh gives one, no platform
// chosen for it, plus the extra variables given. One still running after timeoutMs is killed
// (exit code -1, output starting with "timed out").
ProcessResult runProcess(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &extra = {}, int timeoutMs = 240000);

QProcessEnvironment offscreen();

// Cuts the window a walk printed the place of at its shot-th screenshot (from 0) out of the
// screen saved then, and writes it to file.
bool saveWindowShot(const ProcessResult &run, int shot, const QString &screen, const QString &file);

// A sample host database made as `hostdb create` makes it, small unless told otherwise.
QString sampleDatabase(const hostdb::SampleOptions &options = {20, 200});

// Runs the host on an X display of its own and walks its windows with real key events; the
// steps are those of tests/host/host_e2e.sh.
class HostUnderXvfb : public ::testing::Test
{
protected:
    void SetUp() override;
    ProcessResult runUnderXvfb(const QStringList &hostArguments, const QStringList &steps,
                               const QProcessEnvironment &extra = {});
};

// The lines the widget probe wrote for one visible widget (see tests/common/WidgetProbe.cpp).
struct ProbedText
{
    QString window;
    QString object;
    QString className;
    QRect place;
    QString kind;
    QString text;
};

// The text one object shows, of the given kind, in a dump; where it stands on the screen.
QString textOf(const QList<ProbedText> &dump, const QString &object,
               const QString &kind = QStringLiteral("text"));
QRect placeOf(const QList<ProbedText> &dump, const QString &object);

// Runs the host under Xvfb with the widget probe preloaded: a "texts:NAME" step writes what the
// windows show then, read back with texts(NAME); progressStates() reads back every state a
// progress window showed.
class ProbedHost : public HostUnderXvfb
{
protected:
    void SetUp() override;
    ProcessResult runProbed(const QStringList &hostArguments, const QStringList &steps,
                            QProcessEnvironment env = {});
    QString textsFile(const QString &name) const;
    QList<ProbedText> texts(const QString &name) const;
    QStringList progressStates() const; // "label<TAB>minimum maximum value", in order

    QString m_dir;
};

} // namespace hostprocess
