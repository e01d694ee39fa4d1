// Batch runs that cannot write the summary: each ends by itself, says why on standard error and
// exits with the code that names the reason; nothing waits for a person.
#include "HostProcess.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace hostprocess;

QString fileWith(const QString &name, const QByteArray &content)
{
    const QString path = testsupport::tempDir() + u'/' + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

TEST(BatchFailure, ADatabaseTheLibraryCannotUseEndsTheRunWithItsReason)
{
    const QString pdf = testsupport::tempDir() + QStringLiteral("/lote.pdf");
    const struct
    {
        const char *name;
        QString database;
        int exitCode;
        const char *message;
    } cases[] = {
        {"not a SQLite file", fileWith(QStringLiteral("texto.db"), "not a database, just text\n"),
         2, "file is not a database"},
        // SQLite opens it, but DBSync finds none of the host's tables.
        {"an empty file", fileWith(QStringLiteral("vazio.db"), {}), 4,
         "no such table: QUELA__QUELA_SESSION"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult run = runProcess(
            hostPath(), {"--db", c.database, "--pdf", pdf, "--inventory", "1"}, {}, 60000);
        const std::string output = run.output.toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << output;
        EXPECT_TRUE(run.output.contains(QLatin1String(c.message))) << output;
        EXPECT_FALSE(run.output.contains(QStringLiteral("summary written"))) << output;
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}

} // namespace
