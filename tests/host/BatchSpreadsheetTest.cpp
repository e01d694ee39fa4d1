#include "HostProcess.h"
#include "PdfTools.h"
#include "TestSupport.h"
#include "WorkbookReader.h"
#include "summary/ReportQueries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

using namespace hostprocess;

// A number as the summary prints it, whatever the separators of the host's locale: the
// character before the last `decimals` digits is the decimal separator, any other is a
// thousands separator.
double printedNumber(const QString &token, int decimals)
{
    QString digits;
    for (qsizetype i = 0; i < token.size(); ++i) {
        const QChar c = token[i];
        if (c.isDigit() || (c == u'-' && i == 0))
            digits += c;
        else if (decimals > 0 && i == token.size() - decimals - 1)
            digits += u'.';
    }
    return digits.toDouble();
}

// The grand totals under the last page's lines: the last line made of six numbers alone
// (boxes and weight of the previous balance, the labels read and the variation).
std::vector<double> printedTotals(const QString &pdf)
{
    const int pages = testsupport::pdfPages(pdf);
    const testsupport::ToolRun text = testsupport::runTool(
        QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"),
                                      QString::number(pages), pdf, QStringLiteral("-")});
    const QRegularExpression number(QStringLiteral("^-?[\\d.,]+$"));
    std::vector<double> totals;
    for (const QString &line : text.output.split(u'\n')) {
        const QStringList tokens = line.simplified().split(u' ', Qt::SkipEmptyParts);
        if (tokens.size() != 6 || !std::all_of(tokens.begin(), tokens.end(), [&](const QString &t) {
                return number.match(t).hasMatch();
            }))
            continue;
        totals.clear();
        for (int i = 0; i < 6; ++i)
            totals.push_back(printedNumber(tokens[i], i % 2 == 1 ? 2 : 0));
    }
    return totals;
}

// The summary's lines through the real library: one data row per row of the report query,
// every column under its label, and the weights adding up to the totals the PDF of the same
// inventory prints.
TEST(BatchSpreadsheet, theSummaryLinesAddUpToThePrintedTotals)
{
    const QString db = sampleDatabase();
    const QString folder = testsupport::tempDir();
    const QString xlsx = folder + QStringLiteral("/sumario.xlsx");
    const QString pdf = folder + QStringLiteral("/sumario.pdf");
    const ProcessResult written =
        runProcess(hostPath(), {"--db", db, "--xlsx", xlsx, "--inventory", "1"});
    ASSERT_EQ(written.exitCode, 0) << written.output.toStdString();
    EXPECT_TRUE(written.output.contains(QStringLiteral("summary written to ") + xlsx));
    ASSERT_EQ(runProcess(hostPath(), {"--db", db, "--pdf", pdf, "--inventory", "1"}).exitCode, 0);

    const ProcessResult summary = runProcess(testsupport::buildDir() + QStringLiteral("/hostdb"),
                                             {"summary", db, "--inventory", "1", "--basis", "4"});
    const QRegularExpressionMatch lines =
        QRegularExpression(QStringLiteral("Total: (\\d+) linhas")).match(summary.output);
    ASSERT_TRUE(lines.hasMatch()) << summary.output.toStdString();

    const auto sheets = testsupport::readWorkbook(xlsx);
    ASSERT_EQ(sheets.size(), 2u);
    const auto &rows = sheets[0].rows;
    ASSERT_EQ(int(rows.size()), lines.captured(1).toInt() + 1);
    QStringList header;
    for (const testsupport::ReadCell &cell : rows[0])
        header << cell.value.toString();
    EXPECT_EQ(header, inventory_summary::kRelatorioColumns);

    const std::vector<double> totals = printedTotals(pdf);
    ASSERT_EQ(totals.size(), 6u);
    const char *columns[] = {"SALDO_ANTERIOR_UN", "SALDO_ANTERIOR_KG", "CONTAGEM_UN",
                             "CONTAGEM_KG",       "DIVERGENCIA_UN",    "DIVERGENCIA_KG"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(columns[i]);
        const qsizetype column = header.indexOf(QString::fromLatin1(columns[i]));
        ASSERT_GE(column, 0);
        double sum = 0;
        for (size_t r = 1; r < rows.size(); ++r) {
            const testsupport::ReadCell &cell = rows[r][size_t(column)];
            EXPECT_TRUE(cell.type == u"int" || cell.type == u"float") << cell.type.toStdString();
            sum += cell.value.toDouble();
        }
        EXPECT_NEAR(sum, totals[size_t(i)], 0.005 + 1e-9);
    }
}

// Failures keep the scheme of the PDF batch: 1 for bad options, 4 with the reason on standard
// error when the file cannot be written; an existing file stays as it was.
TEST(BatchSpreadsheet, refusalsAndFailuresSayWhyAndLeaveTheOldFile)
{
    const QString db = sampleDatabase();
    const QString folder = testsupport::tempDir();
    const QString xlsx = folder + QStringLiteral("/sumario.xlsx");
    struct Refused
    {
        const char *name;
        QStringList arguments;
        const char *message;
    };
    const Refused refused[] = {
        {"both outputs", {"--xlsx", xlsx, "--pdf", xlsx, "--inventory", "1"}, "exclude"},
        {"labels", {"--xlsx", xlsx, "--inventory", "1", "--labels"}, "--labels"},
        {"no inventory", {"--xlsx", xlsx}, "--inventory N"},
    };
    for (const Refused &c : refused) {
        SCOPED_TRACE(c.name);
        const ProcessResult run = runProcess(hostPath(), QStringList{"--db", db} + c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.contains(QString::fromLatin1(c.message)))
            << run.output.toStdString();
        EXPECT_FALSE(QFileInfo::exists(xlsx));
    }

    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        const ProcessResult full =
            runProcess(hostPath(), {"--db", db, "--xlsx", "/dev/full", "--inventory", "1"});
        EXPECT_EQ(full.exitCode, 4);
        EXPECT_TRUE(full.output.contains(QStringLiteral("/dev/full: ") +
                                         QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << full.output.toStdString();
    }

    ASSERT_TRUE(testsupport::writeFile(xlsx, "old"));
    const testsupport::ReadOnlyFolder readOnly(folder);
    if (!readOnly.isReadOnly())
        GTEST_SKIP() << "this file system cannot make a folder read-only for root";
    const ProcessResult denied =
        runProcess(hostPath(), {"--db", db, "--xlsx", xlsx, "--inventory", "1"});
    EXPECT_EQ(denied.exitCode, 4);
    EXPECT_TRUE(denied.output.contains(QStringLiteral("Erro ao Gerar Arquivo!")))
        << denied.output.toStdString();
    EXPECT_EQ(testsupport::fileContents(xlsx), QByteArray("old"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("sumario.xlsx")});
}

} // namespace
