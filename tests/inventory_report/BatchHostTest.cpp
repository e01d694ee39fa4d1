#include "InventoryReportFixture.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QProcess>

namespace inventoryreport {
namespace {

struct HostRun
{
    int exitCode = -1;
    QString errors;
};

HostRun runHost(const QStringList &arguments)
{
    QProcess host;
    host.start(testsupport::buildDir() + QStringLiteral("/host/quela-host"), arguments);
    if (!host.waitForFinished(120000))
        return {};
    return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -2,
            QString::fromLocal8Bit(host.readAllStandardError())};
}

QString pdfText(const QString &file)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    tool.waitForFinished(60000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The batch mode through the real boundary: the host stand-in loads the library, hands the
// request over and reads back whether the file was written.
TEST(BatchHostTest, WritesThePdfThroughThePluginOrExitsWithTheReason)
{
    if (!QFileInfo::exists(testsupport::buildDir() + QStringLiteral("/host/quela-host")))
        GTEST_SKIP() << "quela-host is not built";
    const QString db = newReportFixtureFile();
    const QString pdf = testsupport::tempDir() + QStringLiteral("/lote.pdf");
    const QStringList common{QStringLiteral("--db"), db, QStringLiteral("--pdf"), pdf};

    const HostRun written =
        runHost(common + QStringList{"--inventory", "50", "--basis", "4", "--labels"});
    ASSERT_EQ(written.exitCode, 0) << written.errors.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Sumário de Inventário")));
    EXPECT_TRUE(text.contains(QStringLiteral("Picanha Bovina Resfriada")));
    EXPECT_TRUE(text.contains(QStringLiteral("7001"))); // its labels, as asked

    struct Refused
    {
        const char *name;
        QStringList arguments;
        int exitCode;
        const char *message;
    };
    const Refused cases[] = {
        {"unknown inventory", {"--inventory", "999"}, 4, "Inventário 999 não encontrado."},
        {"basis out of range", {"--inventory", "50", "--basis", "9"}, 1, "bad basis '9'"},
        {"inventory not a number", {"--inventory", "5a"}, 1, "bad inventory '5a'"},
        {"cancelled price table",
         {"--inventory", "50", "--basis", "2", "--table", "30"},
         4,
         "Tabela de Preço não cadastrada ou está cancelada!"},
    };
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pdf);
        const HostRun run = runHost(common + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message))) << run.errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}

// A batch run leaves nothing that keeps the library loaded after the host unloads it: the next
// load starts it again (a compressor kept per thread once pinned it, and the second run found the
// library ended and brought the host down).
TEST(BatchHostTest, RunsAgainAfterTheHostReloadsTheLibrary)
{
    if (!QFileInfo::exists(testsupport::buildDir() + QStringLiteral("/host/quela-host")))
        GTEST_SKIP() << "quela-host is not built";
    const QString pdf = testsupport::tempDir() + QStringLiteral("/ciclos.pdf");
    const HostRun run = runHost(
        {"--db", newReportFixtureFile(), "--pdf", pdf, "--inventory", "50", "--cycles", "3"});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Picanha Bovina Resfriada")));
}

} // namespace
} // namespace inventoryreport
