// Several users on one embedded host database, as at a plant: a clerk at the report window while
// the scheduler writes the daily summary, two clerks, runs started together, a writer of the
// host's own. Everyone gets through, one after the other where they must.
#include "HostProcess.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace hostprocess;

QString quoted(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QLatin1String("'\\''")) + u'\'';
}

class SharedDatabase : public HostUnderXvfb
{
protected:
    void SetUp() override {}
};

TEST_F(SharedDatabase, everyoneOnOneFileGetsThrough)
{
    const bool xvfb = testsupport::haveXvfb();
    const QString host = quoted(hostPath());
    const QString hostdb = quoted(testsupport::buildDir() + QStringLiteral("/hostdb"));
    const struct
    {
        const char *name;
        bool window;        // a clerk has typed inventory 2 and left the field
        const char *holder; // what another connection holds for a moment, if anything
        QStringList contenders;
    } cases[] = {
        {"a window and a batch run",
         true,
         nullptr,
         {"%host --db %db --pdf %dir/a.pdf --inventory 2"}},
        {"two windows", true, nullptr, {"timeout 60 %host --db %db --non-modal"}},
        {"three batch runs",
         false,
         nullptr,
         {"%host --db %db --pdf %dir/a.pdf --inventory 1",
          "%host --db %db --pdf %dir/b.pdf --inventory 2 --labels",
          "%host --db %db --xlsx %dir/c.xlsx --inventory 1"}},
        {"a held BEGIN IMMEDIATE",
         false,
         "BEGIN IMMEDIATE;",
         {"%host --db %db --pdf %dir/a.pdf --inventory 1",
          "%hostdb summary %db --inventory 1 --basis 0 >/dev/null"}},
        // Nobody may even read the file for a moment: the first statement of each opener
        // waits too.
        {"a held exclusive lock",
         false,
         "PRAGMA locking_mode=EXCLUSIVE;\\nBEGIN EXCLUSIVE;",
         {"%host --db %db --pdf %dir/a.pdf --inventory 1",
          "%host --db %db --xlsx %dir/c.xlsx --inventory 1",
          "%hostdb summary %db --inventory 1 --basis 0 >/dev/null",
          "echo 'select count(*) from quela.erro_mensagem;' | %hostdb sql %db >/dev/null"}},
        // Through the ODBC driver the stock preparation waits for the writer as well.
        {"a held BEGIN IMMEDIATE, through ODBC",
         false,
         "BEGIN IMMEDIATE;\\n.shell sleep 2",
         {"ODBCSYSINI=%build/odbc %host --odbc \"DRIVER={SumarioSQLite3};Database=%dbpath;"
          "LoadExt=%build/libquela_hostdb.so;SumarioServer=hostdb\" --pdf %dir/o.pdf "
          "--inventory 1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.window && !xvfb) {
            ADD_FAILURE() << "Xvfb and xdotool are needed";
            continue;
        }
        const QString dir = testsupport::tempDir();
        const QString db = sampleDatabase();
        QString script;
        if (c.holder)
            script += QStringLiteral("(printf '%1\\n.shell sleep 1.5\\nCOMMIT;\\n' | "
                                     "sqlite3 %db) & sleep 0.3; ")
                          .arg(QLatin1String(c.holder));
        for (const QString &contender : c.contenders)
            script += QStringLiteral("(%1; echo \"exit=$?\") & ").arg(contender);
        script += QStringLiteral("wait");
        script.replace(QLatin1String("%build"), testsupport::buildDir())
            .replace(QLatin1String("%dbpath"), db)
            .replace(QLatin1String("%hostdb"), hostdb)
            .replace(QLatin1String("%host"), host)
            .replace(QLatin1String("%db"), quoted(db))
            .replace(QLatin1String("%dir"), quoted(dir));

        ProcessResult run;
        if (c.window) {
            run = runUnderXvfb({QStringLiteral("--db"), db},
                               {QStringLiteral("wait:^Relat.*Invent"), QStringLiteral("type:2"),
                                QStringLiteral("key:Tab"), QStringLiteral("sleep:1"),
                                QStringLiteral("run:") + script,
                                // The clerk goes on after the others have written.
                                QStringLiteral("key:alt+v"), QStringLiteral("wait:^Visualiza"),
                                QStringLiteral("key:Escape"), QStringLiteral("gone:^Visualiza"),
                                QStringLiteral("^Relat.*Invent")});
            EXPECT_TRUE(run.output.contains(QStringLiteral("e2e: gone '^Visualiza'")))
                << run.output.toStdString();
            EXPECT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0")))
                << run.output.toStdString();
        } else {
            run = runProcess(QStringLiteral("bash"), {QStringLiteral("-c"), script}, {}, 120000);
        }
        const std::string output = run.output.toStdString();
        EXPECT_EQ(run.output.count(QStringLiteral("exit=0")), c.contenders.size()) << output;
        EXPECT_FALSE(run.output.contains(QStringLiteral("locked"))) << output;
        EXPECT_FALSE(run.output.contains(QStringLiteral("no longer answers"))) << output;
    }
}

} // namespace
