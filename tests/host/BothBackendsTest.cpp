#include "HostProcess.h"
#include "TestSupport.h"
#include "WorkbookReader.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace hostprocess;

// The host stand-in reaches the sample either as the file itself (SQLite backend) or through
// the driver manager and the SQLite ODBC driver with the host objects loaded as an extension,
// the driver registered privately in the build (ODBC backend). Everything else is the same run.
struct Backend
{
    const char *name;
    bool odbc;
};
const Backend kBackends[] = {{"sqlite", false}, {"odbc", true}};

QStringList reach(const Backend &backend, const QString &db)
{
    if (!backend.odbc)
        return {QStringLiteral("--db"), db};
    return {QStringLiteral("--odbc"),
            QStringLiteral("DRIVER={SumarioSQLite3};Database=%1;LoadExt=%2/libquela_hostdb.so;"
                           "SumarioServer=hostdb")
                .arg(db, testsupport::buildDir())};
}

QProcessEnvironment odbcRegistration(QProcessEnvironment env = {})
{
    env.insert(QStringLiteral("ODBCSYSINI"), testsupport::buildDir() + QStringLiteral("/odbc"));
    return env;
}

QString layoutText(const QString &pdf)
{
    return runProcess(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, "-"}).output;
}

// The batch summary through the real library, handed over rows and all: each backend writes
// the PDF, takes the rows it was handed, and leaves the host's connection usable after LibExit
// and the unload (the stand-in reads the rows left on it); both give the same text.
TEST(BothBackends, BatchSummaryIsTheSameText)
{
    const QString db = sampleDatabase();
    const QString dir = testsupport::tempDir();
    struct Case
    {
        const char *name;
        QStringList options;
        const char *expected;
    };
    const Case cases[] = {
        {"basis 0 with labels", {"--basis", "0", "--labels"}, "Valor Total"},
        {"basis 0", {"--basis", "0"}, "Valor Total"},
        {"basis 4 with labels", {"--basis", "4", "--labels"}, "Etiquetas Lidas"},
        {"basis 4", {"--basis", "4"}, "Etiquetas Lidas"},
    };
    for (const Case &c : cases) {
        QString texts[2];
        for (int b = 0; b < 2; ++b) {
            const Backend &backend = kBackends[b];
            SCOPED_TRACE(std::string(c.name) + " over " + backend.name);
            const QString pdf = QStringLiteral("%1/%2.pdf").arg(dir, backend.name);
            QFile::remove(pdf);
            const QStringList arguments =
                reach(backend, db) +
                QStringList{"--company", "1", "--language", "1", "--pdf", pdf, "--inventory", "1"} +
                c.options;
            const ProcessResult run =
                runProcess(hostPath(), arguments, odbcRegistration(offscreen()));
            const std::string output = run.output.toStdString();
            EXPECT_EQ(run.exitCode, 0) << output;
            EXPECT_TRUE(run.output.contains(QStringLiteral("quela-host: library unloaded")))
                << output;
            EXPECT_TRUE(run.output.contains(QStringLiteral("quela-host: 0 hand-over rows left")))
                << output;
            texts[b] = layoutText(pdf);
            EXPECT_TRUE(texts[b].contains(QString::fromUtf8("Sumário de Inventário")));
            EXPECT_TRUE(texts[b].contains(QLatin1String(c.expected)));
        }
        EXPECT_FALSE(texts[0].isEmpty()) << c.name;
        EXPECT_EQ(texts[0], texts[1]) << c.name;
    }
}

// Loaded, used with a non-modal window, released and unloaded three times on one host
// connection: each load takes its hand-over rows, and the connection serves the host after.
TEST(BothBackends, ReloadingKeepsTheHostsConnectionUsable)
{
    const QString db = sampleDatabase();
    for (const Backend &backend : kBackends) {
        SCOPED_TRACE(backend.name);
        const ProcessResult run = runProcess(
            hostPath(),
            reach(backend, db) + QStringList{"--non-modal", "--language", "3", "--cycles", "3"},
            odbcRegistration(offscreen()));
        const std::string output = run.output.toStdString();
        EXPECT_EQ(run.exitCode, 0) << output;
        EXPECT_EQ(run.output.count(QStringLiteral("LibExit returned")), 3) << output;
        EXPECT_TRUE(run.output.contains(QStringLiteral("quela-host: 0 hand-over rows left")))
            << output;
    }
}

// F3 in the inventory and price table fields, Enter on the found row and Visualiza, with real
// key events on an X display (see lookup_e2e.sh), over each backend.
TEST_F(HostUnderXvfb, BothBackendsLookUpWithF3AndShowThePreview)
{
    const QString db = sampleDatabase({});
    for (const Backend &backend : kBackends) {
        SCOPED_TRACE(backend.name);
        const QStringList arguments =
            QStringList{testsupport::sourceDir() + QStringLiteral("/tests/host/lookup_e2e.sh"),
                        hostPath()} +
            reach(backend, db);
        const ProcessResult run = runProcess(testsupport::withX(), arguments, odbcRegistration());
        const std::string output = run.output.toStdString();
        EXPECT_EQ(run.exitCode, 0) << output;
        for (const char *line : {"e2e: inventory filled", "e2e: preview on page 1 (inventory)",
                                 "e2e: price table filled", "e2e: preview on page 1 (price table)",
                                 "e2e: host exit 0"})
            EXPECT_TRUE(run.output.contains(QLatin1String(line))) << line << "\n" << output;
        EXPECT_EQ(run.output.count(QStringLiteral("e2e: search dialog open")), 2) << output;
        EXPECT_FALSE(run.output.contains(QStringLiteral("FAILED"))) << output;
    }
}

// The report query's dates reach the spreadsheet as dates over each backend, the computed one
// too: the previous balance's instant is a second and a fraction before the night after the
// stock base date (inventory 1: 29/02/2024), or the end of the count where there is no base
// date (inventory 2).
TEST(BothBackends, SpreadsheetDatesAreDates)
{
    const QString db = sampleDatabase();
    const QString dir = testsupport::tempDir();
    const struct
    {
        const char *inventory;
        const char *column;
        const char *value; // ISO 8601, as far as it is given
    } cases[] = {
        {"1", "DATA_SALDO_ANTERIOR", "2024-02-29T23:59:58"},
        {"1", "DATA_BASE_ESTOQUE", "2024-02-29T22:00:00"},
        {"1", "DATA", "2024-03-01T00:00:00"},
        {"2", "DATA_SALDO_ANTERIOR", "2024-03-15T16:45:00"},
        {"2", "DATA_FIM_CONTAGEM", "2024-03-15T16:45:00"},
    };
    for (const Backend &backend : kBackends) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(backend.name) + " inventory " + c.inventory + " " + c.column);
            const QString xlsx =
                QStringLiteral("%1/%2-%3.xlsx").arg(dir, backend.name, c.inventory);
            if (!QFile::exists(xlsx)) {
                const ProcessResult run = runProcess(
                    hostPath(),
                    reach(backend, db) + QStringList{"--xlsx", xlsx, "--inventory", c.inventory},
                    odbcRegistration(offscreen()));
                ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
            }
            const auto sheets = testsupport::readWorkbook(xlsx);
            ASSERT_FALSE(sheets.empty());
            const auto &rows = sheets[0].rows;
            ASSERT_GE(rows.size(), 2u);
            size_t column = 0;
            while (column < rows[0].size() &&
                   rows[0][column].value.toString() != QLatin1String(c.column))
                ++column;
            ASSERT_LT(column, rows[0].size());
            for (size_t r = 1; r < rows.size(); ++r) {
                const testsupport::ReadCell &cell = rows[r][column];
                ASSERT_EQ(cell.type, QStringLiteral("datetime")) << "row " << r;
                EXPECT_TRUE(cell.value.toString().startsWith(QLatin1String(c.value)))
                    << cell.value.toString().toStdString();
            }
        }
    }
}

} // namespace
