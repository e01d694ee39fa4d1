/*
 * Starts programs as separate processes and judges them from outside: by exit code, by the lines
 * they print, by rows left in the database and by colours in screenshots. The tests on
 * HostUnderXvfb pass host arguments and a list of steps, and the output they get back mixes the
 * host's own lines with the "e2e:" lines of the walk. Two helpers work on what a finished run
 * leaves behind: handOverRowsLeft queries the database file, and bandsOf counts highlighted lines
 * of text in a saved image.
 */
#include "HostProcess.h"
#include "TestSupport.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using namespace hostprocess;

// Counts the session rows whose NAME contains the literal text *BDE*; in LIKE only the percent
// signs are wildcards here. Any failure to open, prepare or step gives -1, so a caller expecting 0
// cannot mistake an unreadable database for one with no rows left.
int handOverRowsLeft(const QString &path)
{
    sqlite3 *db = nullptr;
    // Read-only also means that a wrong path is not created as a new, empty database.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM QUELA__QUELA_SESSION WHERE NAME LIKE '*BDE*%'", -1,
                       &stmt, nullptr);
    // When preparing failed, stmt is still null: the step then returns an error code instead of a
    // row, and finalizing null does nothing.
    const int count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return count;
}

TEST(Exports, ExactlyTheThreeEntryPoints)
{
    // -D lists the dynamic symbols, which are what a loading program can see, and --defined-only
    // leaves out those the library itself imports.
    const ProcessResult nm =
        runProcess(QStringLiteral("nm"),
                   {QStringLiteral("-D"), QStringLiteral("--defined-only"), libraryPath()});
    ASSERT_EQ(nm.exitCode, 0) << nm.output.toStdString();
    QStringList symbols;
    for (const QString &line : nm.output.split(u'\n', Qt::SkipEmptyParts)) {
        // Drops the address before the first space and keeps the type letter with the name, so the
        // comparison below also fails if an entry point changes from code (T) to another kind of
        // symbol.
        const QString symbol = line.section(u' ', 1).trimmed(); // "T name"
        // A lower-case type is a local entry the linker kept: nothing another module can bind.
        if (symbol.at(0).isUpper())
            symbols.append(symbol);
    }
    // The expected list is written in sorted order, so both sides compare the same whatever order
    // nm prints.
    symbols.sort();
    EXPECT_EQ(symbols, (QStringList{"T DBSync", "T Ex_F_RSumarioInventarioFisico", "T LibExit"}))
        << nm.output.toStdString();
}

TEST(Host, WithoutADisplaySaysSoAndExitsCleanly)
{
    // No extra environment is passed, so the host gets neither a display nor a platform to fall
    // back on. That counts as a normal end, exit code 0, not as an error.
    const ProcessResult run = runProcess(hostPath(), {QStringLiteral("--db"), sampleDatabase()});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("no display"))) << run.output.toStdString();
}

TEST(Host, BadOptionsAndMissingDatabaseAreClearErrors)
{
    // The two errors have exit codes of their own: 1 with the usage text for an unknown option, 2
    // with the path for a database that is not there.
    const ProcessResult bad = runProcess(hostPath(), {QStringLiteral("--frobnicate")}, offscreen());
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.output.contains(QStringLiteral("usage:"))) << bad.output.toStdString();
    const ProcessResult missing = runProcess(
        hostPath(), {QStringLiteral("--db"), QStringLiteral("/no/such.db")}, offscreen());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.output.contains(QStringLiteral("/no/such.db")))
        << missing.output.toStdString();
}

// A non-modal window is still open when the host calls LibExit and unloads the library (or
// exits without unloading it); a host may load the library again after unloading it.
TEST(Host, UnloadsWithANonModalWindowOpen)
{
    // One database serves the three cases in turn, so each run starts from what the run before it
    // left.
    const QString db = sampleDatabase();
    const struct
    {
        const char *name;
        QStringList options;
        // How often the host must report that LibExit returned: once for each load, also when the
        // library stays loaded at exit, hence 3 for three cycles.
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
        // Checked only after the host process has ended, so this sees what the run really left in
        // the file.
        EXPECT_EQ(handOverRowsLeft(db), 0) << c.name;
    }
}

TEST_F(HostUnderXvfb, OpensTheReportWindowModally)
{
    // A step without a prefix is a pattern for a window title; the walk reports "e2e: closed" once
    // it has closed that window. The later lines then show that the host got control back,
    // unloaded the library and ended normally.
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
        // Opening for writing creates a file of zero bytes, which SQLite accepts as a valid empty
        // database. Opening it therefore works, and the missing table is what fails. The inner
        // scope closes the file before the host starts.
        QFile file(db);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The order of the steps is part of the test: the error box, titled with the program's name,
    // has to be closed before the report window can be reached.
    const ProcessResult run =
        runUnderXvfb({QStringLiteral("--db"), db},
                     {QStringLiteral("^quela-host$"), QStringLiteral("^Relat.*Invent")});
    const std::string output = run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("e2e: closed '^quela-host$'"))) << output;
    EXPECT_TRUE(run.output.contains(QStringLiteral("quela-host: DBSync returned"))) << output;
    EXPECT_TRUE(run.output.contains(QStringLiteral("quela-host: report call returned"))) << output;
    EXPECT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0"))) << output;
}

// Bands of screen rows holding a colour: one band per marked line of text. A row or two where
// the letters cover all of the mark does not split a band.
int bandsOf(const QImage &shot, QRgb colour)
{
    int bands = 0;
    // Starts at the gap that separates bands, so that a mark on the very first row already opens
    // one.
    int sinceLast = 3;
    for (int y = 0; y < shot.height(); ++y) {
        bool found = false;
        // One pixel of exactly this colour is enough for the row; blended pixels at the edges of
        // letters do not count.
        for (int x = 0; x < shot.width() && !found; ++x)
            found = shot.pixel(x, y) == colour;
        // Uses sinceLast before the next line resets it. After a marked row, two unmarked rows
        // bring it to 2, and the next marked row continues the band; three bring it to 3, and a
        // new band is counted.
        bands += found && sinceLast >= 3 ? 1 : 0;
        sinceLast = found ? 0 : sinceLast + 1;
    }
    return bands;
}

// The report window shows inventory 1 in the preview; Ctrl+F and a text in another case than
// the report's mark every match on the shown page, the current one apart; a text without a
// match marks nothing; Esc closes the find box and then the preview.
TEST_F(HostUnderXvfb, FindsATextInThePreview)
{
    const QString db = sampleDatabase();
    const QString dir = testsupport::tempDir();
    const QString found = dir + QStringLiteral("/found.png");
    const QString none = dir + QStringLiteral("/none.png");
    const QString closed = dir + QStringLiteral("/closed.png");
    // Ctrl+A selects the old search text so that the next one replaces it. A matching text is
    // typed again before the first Escape: without it the last screenshot would be free of marks
    // anyway and would prove nothing about closing the find box. The "present" step between the
    // two Escapes shows that the first left the preview open.
    const ProcessResult run = runUnderXvfb({QStringLiteral("--db"), db}, {"wait:^Relat.*Invent",
                                                                          "type:1",
                                                                          "key:Return",
                                                                          "key:alt+v",
                                                                          "wait:^Visualiza",
                                                                          "sleep:1",
                                                                          "key:ctrl+f",
                                                                          "type:BOVINA",
                                                                          "sleep:1",
                                                                          "shot:" + found,
                                                                          "key:ctrl+a",
                                                                          "type:zzz",
                                                                          "sleep:1",
                                                                          "shot:" + none,
                                                                          "key:ctrl+a",
                                                                          "type:bovina",
                                                                          "key:Escape",
                                                                          "sleep:1",
                                                                          "shot:" + closed,
                                                                          "present:^Visualiza",
                                                                          "key:Escape",
                                                                          "gone:^Visualiza",
                                                                          "^Relat.*Invent"});
    const std::string output = run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("e2e: present '^Visualiza'"))) << output;
    EXPECT_TRUE(run.output.contains(QStringLiteral("e2e: gone '^Visualiza'"))) << output;
    EXPECT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0"))) << output;

    // Both colours must equal the preview's highlight colours exactly, since bandsOf allows no
    // tolerance.
    const QRgb current = qRgb(255, 150, 50);
    const QRgb other = qRgb(255, 235, 60);
    const QImage foundShot(found);
    // A screenshot that was never written loads as a null image, in which no band would be found.
    ASSERT_FALSE(foundShot.isNull()) << output;
    // There is exactly one current match, and at least one other, so the sample page has to show
    // the text twice or more.
    EXPECT_EQ(bandsOf(foundShot, current), 1);
    EXPECT_GE(bandsOf(foundShot, other), 1);
    for (const QString &file : {none, closed}) {
        const QImage shot(file);
        ASSERT_FALSE(shot.isNull()) << file.toStdString();
        // Neither count can be negative, so a sum of 0 means that both colours are gone.
        EXPECT_EQ(bandsOf(shot, current) + bandsOf(shot, other), 0) << file.toStdString();
    }
}

} // namespace
