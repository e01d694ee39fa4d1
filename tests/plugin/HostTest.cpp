/*
 * Runs the library in separate processes and judges them by exit code and merged output. One test
 * lists the exported symbols, others start the host with no display or with Qt's offscreen
 * platform, and the HostUnderXvfb tests have a script act on its windows under a virtual X server.
 * Several also reopen the database afterwards to see that no session rows remain.
 */
#include "HostProcess.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using namespace hostprocess;

// Returns -1 when the file cannot be opened or queried, so a failed check does not pass for the
// expected count of 0. A failed prepare leaves the statement null; stepping it then yields an
// error code rather than a row, and finalizing it does nothing.
int handOverRowsLeft(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM QUELA__QUELA_SESSION WHERE NAME LIKE '*BDE*%'", -1,
                       &stmt, nullptr);
    const int count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return count;
}

TEST(Exports, ExactlyTheThreeEntryPoints)
{
    const ProcessResult nm =
        runProcess(QStringLiteral("nm"),
                   {QStringLiteral("-D"), QStringLiteral("--defined-only"), libraryPath()});
    ASSERT_EQ(nm.exitCode, 0) << nm.output.toStdString();
    QStringList symbols;
    for (const QString &line : nm.output.split(u'\n', Qt::SkipEmptyParts))
        symbols.append(line.section(u' ', 1).trimmed()); // "T name"
    symbols.sort();
    EXPECT_EQ(symbols, (QStringList{"T DBSync", "T Ex_F_RSumarioInventarioFisico", "T LibExit"}))
        << nm.output.toStdString();
}

TEST(Host, WithoutADisplaySaysSoAndExitsCleanly)
{
    // Without offscreen() the child gets neither a display nor a platform name, because runProcess
    // removes the inherited ones.
    const ProcessResult run = runProcess(hostPath(), {QStringLiteral("--db"), sampleDatabase()});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("no display"))) << run.output.toStdString();
}

TEST(Host, BadOptionsAndMissingDatabaseAreClearErrors)
{
    const ProcessResult bad = runProcess(hostPath(), {QStringLiteral("--frobnicate")}, offscreen());
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.output.contains(QStringLiteral("usage:"))) << bad.output.toStdString();
    const ProcessResult missing = runProcess(
        hostPath(), {QStringLiteral("--db"), QStringLiteral("/no/such.db")}, offscreen());
    // The two failures have different codes: 1 for a bad option, 2 for a database that cannot be
    // found.
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.output.contains(QStringLiteral("/no/such.db")))
        << missing.output.toStdString();
}

// A non-modal window is still open when the host calls LibExit and unloads the library (or
// exits without unloading it); a host may load the library again after unloading it.
TEST(Host, UnloadsWithANonModalWindowOpen)
{
    const QString db = sampleDatabase();
    const struct
    {
        const char *name;
        QStringList options;
        // Expected number of "LibExit returned" lines: one for each load, so three cycles give 3,
        // and keeping the library loaded still gives 1.
        int libExits;
    } cases[] = {
        {"unloaded", {}, 1},
        {"exits loaded", {"--keep-loaded"}, 1},
        {"loaded three times", {"--cycles", "3"}, 3},
    };
    for (const auto &c : cases) {
        const QStringList arguments =
            QStringList{"--db", db, "--non-modal", "--language", "3"} + c.options;
        const ProcessResult run = runProcess(hostPath(), arguments, offscreen());
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.output.toStdString();
        EXPECT_EQ(run.output.count(QStringLiteral("LibExit returned")), c.libExits) << c.name;
        // The cases share one database file, so the rows are checked after each run, before the
        // next case uses it.
        EXPECT_EQ(handOverRowsLeft(db), 0) << c.name;
    }
}

TEST_F(HostUnderXvfb, OpensTheReportWindowModally)
{
    const QString db = sampleDatabase();
    const ProcessResult run =
        runUnderXvfb({QStringLiteral("--db"), db, QStringLiteral("--language"), QStringLiteral("2"),
                      QStringLiteral("--company"), QStringLiteral("3")},
                     {QStringLiteral("^Relat.*Invent")});
    const std::string output = run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << output;
    EXPECT_TRUE(run.output.contains(QStringLiteral("e2e: closed"))) << output;
    EXPECT_TRUE(run.output.contains(QStringLiteral("quela-host: library unloaded"))) << output;
    EXPECT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0"))) << output;
    EXPECT_EQ(handOverRowsLeft(db), 0);
}

// DBSync fails on a database without the session table: the host sees an error box, not an
// exception, and carries on to the report.
TEST_F(HostUnderXvfb, SurvivesAnErrorAtTheBoundary)
{
    const QString db = testsupport::tempDir() + QStringLiteral("/empty.db");
    {
        QFile file(db);
        // Opening for writing creates a file of zero bytes, which SQLite accepts as a valid
        // database without tables. The connection therefore succeeds and the failure comes later,
        // in DBSync.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const ProcessResult run =
        runUnderXvfb({QStringLiteral("--db"), db},
                     {QStringLiteral("^quela-host$"), QStringLiteral("^Relat.*Invent")});
    const std::string output = run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("e2e: closed '^quela-host$'"))) << output;
    EXPECT_TRUE(run.output.contains(QStringLiteral("quela-host: DBSync returned"))) << output;
    EXPECT_TRUE(run.output.contains(QStringLiteral("quela-host: report call returned"))) << output;
    EXPECT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0"))) << output;
}

} // namespace
