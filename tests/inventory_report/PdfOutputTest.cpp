#include "InventoryReportFixture.h"
#include "PdfTools.h"
#include "TestSupport.h"

#include "base/FormatSettings.h"
#include "db/Database.h"
#include "db/Query.h"
#include "hostdb/OracleDialect.h"
#include "report/Devices.h"
#include "reports/QueryDataSource.h"
#include "reports/inventory_summary/InventoryReportLayouts.h"
#include "reports/inventory_summary/LabelRows.h"
#include "summary/ReportQueries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

QString hostPath()
{
    return testsupport::buildDir() + QStringLiteral("/host/quela-host");
}

// A small sample from the hostdb tool: inventory 1 of store "Câmara Fria Central", with labels.
QString sample()
{
    static const QString path = [] {
        const QString file = testsupport::tempDir() + QStringLiteral("/amostra.db");
        qputenv("SUMARIO_ROLE_PASSWORD", "amostra"); // kept out of the command line
        const testsupport::ToolRun run = testsupport::runTool(
            testsupport::buildDir() + QStringLiteral("/hostdb"),
            {QStringLiteral("create"), file, QStringLiteral("--products"), QStringLiteral("60"),
             QStringLiteral("--labels"), QStringLiteral("3000")});
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        return file;
    }();
    return path;
}

testsupport::ToolRun batch(const QString &pdf)
{
    return testsupport::runTool(hostPath(),
                                {QStringLiteral("--db"), sample(), QStringLiteral("--pdf"), pdf,
                                 QStringLiteral("--inventory"), QStringLiteral("1"),
                                 QStringLiteral("--labels")});
}

// The same summary painted through Qt's PDF engine, in this process, on the same data.
void writeQtReference(const QString &pdf)
{
    // Numbers as the host process writes them: in its system locale.
    const base::FormatSettings before = base::formatSettings();
    const auto restore = qScopeGuard([before] { base::formatSettings() = before; });
    base::useLocaleSeparators(QLocale::system().name());
    hostdb::HostConnection database(QStringLiteral("Data_Base"), db::BackendKind::Sqlite);
    database.params = {QStringLiteral("SERVER NAME=") + sample()};
    database.open();
    db::Query relatorio;
    for (const QString &line : inventory_summary::kRelatorioSql)
        relatorio.sql().add(line);
    inventory_summary::abreRelatorio(relatorio, 1, inventory_summary::NaoListar, 0);
    db::Query caixas;
    for (const QString &line : inventory_summary::kCaixasSql)
        caixas.sql().add(line);
    report::QueryDataSource relatorioRows(relatorio);
    inventory_summary::LabelRows caixasRows(caixas);
    caixasRows.setInventory(1);
    inventory_summary::InventoryReportLayouts::Labels labels;
    labels.wanted = [] { return true; };
    labels.select = [&caixasRows](double line,
                                  const std::vector<inventory_summary::CountedRow> &rows) {
        caixasRows.selectGroup(line, rows);
    };
    inventory_summary::InventoryReportLayouts layouts(relatorioRows, caixasRows, labels);
    report::writePdfThroughQt(layouts.ppReport, pdf, report::PrintRun::Fresh);
}

// The batch summary with its labels, written by the plug-in in the host stand-in, read by
// real readers and set beside the Qt reference page by page.
TEST(PdfOutputTest, BatchSummaryReadsAndLooksAsTheQtReference)
{
    const QString dir = testsupport::tempDir();
    const QString pdf = dir + QStringLiteral("/sumario.pdf");
    const testsupport::ToolRun run = batch(pdf);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(testsupport::pdfProblems(pdf), QStringList());

    const QString reference = dir + QStringLiteral("/qt.pdf");
    writeQtReference(reference);
    const QString text = testsupport::pdfText(pdf);
    EXPECT_EQ(text, testsupport::pdfText(reference));
    for (const char *accented : {"Sumário de Inventário", "Câmara Fria Central", "Variação",
                                 "Situação:", "Usuário:", "Emissão:", "Página:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(accented))) << accented;
    EXPECT_GT(testsupport::pdfPages(pdf), 1);
    EXPECT_EQ(testsupport::renderingDifferences(pdf, reference).join(QLatin1Char('\n')), QString());
}

// A scheduled job that cannot write its file says why and fails; the previous file stays.
TEST(PdfOutputTest, BatchWriteFailuresExitNonZeroAndKeepThePreviousFile)
{
    const testsupport::ToolRun full = batch(QStringLiteral("/dev/full"));
    EXPECT_EQ(full.exitCode, 4);
    EXPECT_TRUE(full.errors.contains(QStringLiteral("/dev/full"))) << full.errors.toStdString();

    const QString folder = testsupport::tempDir() + QStringLiteral("/agendado");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pdf = folder + QStringLiteral("/sumario.pdf");
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("ontem");
    }
    {
        const testsupport::ReadOnlyFolder readOnly(folder);
        if (!readOnly.isReadOnly())
            GTEST_SKIP() << "this file system cannot make a folder read-only for root";
        const testsupport::ToolRun refused = batch(pdf);
        EXPECT_EQ(refused.exitCode, 4);
        EXPECT_TRUE(
            refused.errors.contains(QStringLiteral("Não foi possível gravar o arquivo ") + pdf))
            << refused.errors.toStdString();
    }
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("ontem"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("sumario.pdf")});
}

// Imprime to a file from the report window of the host stand-in, with real keys under Xvfb: Esc
// in the progress window stops the output and no file is left, neither the PDF nor a part.
TEST(PdfOutputTest, EscInTheProgressWindowLeavesNoFile)
{
    if (!testsupport::haveXvfb())
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    // Long enough output that the progress window shows: every label of 5,000 products.
    const QString database = testsupport::tempDir() + QStringLiteral("/grande.db");
    qputenv("SUMARIO_ROLE_PASSWORD", "amostra");
    ASSERT_EQ(testsupport::runTool(testsupport::buildDir() + QStringLiteral("/hostdb"),
                                   {QStringLiteral("create"), database,
                                    QStringLiteral("--products"), QStringLiteral("5000"),
                                    QStringLiteral("--labels"), QStringLiteral("400000")})
                  .exitCode,
              0);
    // The print dialog proposes the report's default file, in the documents folder of HOME.
    const QString home = testsupport::tempDir();
    ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("Documents")));
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(
        testsupport::withX(),
        {testsupport::sourceDir() + QStringLiteral("/tests/inventory_report/print_cancel_e2e.sh"),
         hostPath(), database});
    ASSERT_TRUE(run.waitForFinished(300000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_TRUE(output.contains(QStringLiteral("e2e: cancelled"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("e2e: progress window gone")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("e2e: host exit 0"))) << output.toStdString();
    QStringList left;
    QDirIterator files(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        left << files.next();
    left = left.filter(QRegularExpression(QStringLiteral("(pdf|tmp)$")));
    EXPECT_EQ(left, QStringList());
}

} // namespace

namespace {

// The labels read printed by the plug-in in the host stand-in, each product line's under it, in
// the order of the report's lines, none of another inventory.
TEST(PdfOutputTest, BatchListsEachLinesLabelsUnderIt)
{
    const QString pdf = testsupport::tempDir() + QStringLiteral("/etiquetas.pdf");
    const testsupport::ToolRun run = testsupport::runTool(
        hostPath(),
        {QStringLiteral("--db"), inventoryreport::newReportFixtureFile(), QStringLiteral("--pdf"),
         pdf, QStringLiteral("--inventory"), QStringLiteral("50"), QStringLiteral("--labels")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QString text = testsupport::pdfText(pdf);
    const QStringList order = {"Alcatra", "7005", "7006", "Costela", "Linguiça", "7007",
                               "Picanha", "7001", "7002", "7003",    "7004"};
    qsizetype at = 0;
    for (const QString &expected : order) {
        const qsizetype found = text.indexOf(expected, at);
        ASSERT_GE(found, 0) << expected.toStdString() << " after position " << at;
        at = found + expected.size();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("7008")));
}

} // namespace
