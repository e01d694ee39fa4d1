#include "HostProcess.h"
#include "PdfTools.h"
#include "RawDb.h"
#include "TestSupport.h"
#include "WorkbookReader.h"

// A Pascal host runs with the invalid operation, division by zero and overflow exceptions
// unmasked. The stand-in unmasks them too (--fp-exceptions) before it loads the library: every
// way through the library gives what it gives with the C run-time's settings, and the host
// process lives on, its own settings back after each call.
namespace {

using namespace hostprocess;

QStringList withTraps(QStringList arguments, bool traps)
{
    if (traps)
        arguments << QStringLiteral("--fp-exceptions");
    return arguments;
}

struct Case
{
    const char *name;
    const char *cost; // every product cost; null: the sample's
    const char *format;
};

class FloatingPointTrapsTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(FloatingPointTrapsTest, BatchRunGivesWhatItGivesWithTheExceptionsMasked)
{
    const Case &c = GetParam();
    const QString db = sampleDatabase();
    if (c.cost) {
        RawDb raw(db);
        raw.exec(QStringLiteral("UPDATE QUELA_PCP__CUSTO_PRODUTO_HIST SET CUSTO = %1").arg(c.cost));
    }
    const QString folder = testsupport::tempDir();
    const bool pdf = QLatin1String(c.format) == QLatin1String("pdf");
    QString outputs[2];
    for (const bool traps : {false, true}) {
        SCOPED_TRACE(traps ? "unmasked" : "masked");
        const QString file = folder +
                             (traps ? QStringLiteral("/unmasked.") : QStringLiteral("/masked.")) +
                             QLatin1String(c.format);
        QStringList arguments = {"--db",    db, pdf ? "--pdf" : "--xlsx", file, "--inventory", "1",
                                 "--basis", "0"};
        if (pdf)
            arguments << QStringLiteral("--labels");
        const ProcessResult run = runProcess(hostPath(), withTraps(arguments, traps), offscreen());
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        if (pdf) {
            outputs[traps] = testsupport::pdfText(file);
        } else {
            for (const auto &sheet : testsupport::readWorkbook(file)) {
                for (const auto &row : sheet.rows) {
                    for (const auto &cell : row)
                        outputs[traps] += cell.value.toString() + u'\t';
                    outputs[traps] += u'\n';
                }
            }
        }
    }
    EXPECT_FALSE(outputs[0].isEmpty());
    EXPECT_EQ(outputs[1], outputs[0]);
}

const Case kCases[] = {
    {"sample_pdf", nullptr, "pdf"},
    {"sample_xlsx", nullptr, "xlsx"},
    {"unit_cost_1e300_pdf", "1e300", "pdf"},
    {"unit_cost_1e300_xlsx", "1e300", "xlsx"},
    // The totals overflow: with the host's settings the first one would end the process.
    {"unit_cost_1e306_pdf", "1e306", "pdf"},
    {"unit_cost_1e306_xlsx", "1e306", "xlsx"},
};

INSTANTIATE_TEST_SUITE_P(Runs, FloatingPointTrapsTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The window, its preview laid out page by page between the window's events, and a second
// life of the library in the same host.
TEST_F(HostUnderXvfb, WindowAndPreviewRunWithTheHostsExceptionsUnmasked)
{
    const QString db = sampleDatabase();
    const ProcessResult run =
        runUnderXvfb({"--db", db, "--cycles", "2", "--fp-exceptions"},
                     {"wait:^Relat.*Invent", "type:1", "key:Return", "key:alt+v", "wait:^Visualiza",
                      "sleep:1", "key:End", "sleep:1", "key:Escape", "gone:^Visualiza",
                      "^Relat.*Invent", "wait:^Relat.*Invent", "type:1", "key:Return", "key:alt+v",
                      "wait:^Visualiza", "key:Escape", "gone:^Visualiza", "^Relat.*Invent"});
    const std::string output = run.output.toStdString();
    EXPECT_EQ(run.output.count(QStringLiteral("e2e: gone '^Visualiza'")), 2) << output;
    EXPECT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0"))) << output;
}

} // namespace
