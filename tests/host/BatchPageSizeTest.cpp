#include "HostProcess.h"
#include "TestSupport.h"

#include <QStandardPaths>

namespace {

using namespace hostprocess;

// The batch summary's pages are the report's paper, 296.863 x 210.079 mm lying down, not the
// 842 x 595 points of the nearest standard size, and the file stays sound.
TEST(BatchPageSize, TheSummaryPdfCarriesTheReportsExactPaper)
{
    const QString pdf = testsupport::tempDir() + QStringLiteral("/sumario.pdf");
    const ProcessResult run = runProcess(
        hostPath(), {"--db", sampleDatabase(), "--pdf", pdf, "--inventory", "1", "--basis", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    const QSizeF size = testsupport::pdfPageSizeMm(pdf);
    EXPECT_NEAR(size.width(), 296.863, 0.01);
    EXPECT_NEAR(size.height(), 210.079, 0.01);
    EXPECT_TRUE(runProcess(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                    .output.contains(QStringLiteral("Sumário de Inventário")));
    const ProcessResult check =
        runProcess(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
}

} // namespace
