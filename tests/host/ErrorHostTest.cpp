#include "HostProcess.h"
#include "RawDb.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace hostprocess;

namespace {

int pendingRows(const QString &db)
{
    RawDb file(db);
    return file.count(QStringLiteral("QUELA_FIS__INCONSISTENCIA_CONTABILIZACAO")) +
           file.count(QStringLiteral("QUELA_FIS__INCONSISTENCIA_PENDENTE"));
}

// A command for the run: step that prints how many inconsistencies are recorded now.
QString countRecorded(const QString &db)
{
    return QStringLiteral("run:echo 'select count(*) recorded from "
                          "quela_fis.inconsistencia_contabilizacao;' | '%1/hostdb' sql '%2'")
        .arg(testsupport::buildDir(), db);
}

// Nobody is at the window: what the translator would show goes to standard error, the host
// says the summary was not written, and the accounting path still clears the inconsistencies.
TEST(ErrorHost, BatchRunWritesTheTranslatedMessageAndTheInconsistencies)
{
    const QString db = sampleDatabase();
    const QString pdf = testsupport::tempDir() + QStringLiteral("/lote.pdf");
    const QStringList common{QStringLiteral("--db"), db, QStringLiteral("--pdf"), pdf,
                             QStringLiteral("--inventory")};

    const ProcessResult accounting = runProcess(hostPath(), common + QStringList{"6"}, offscreen());
    const std::string output = accounting.output.toStdString();
    EXPECT_EQ(accounting.exitCode, 4) << output;
    EXPECT_TRUE(accounting.output.contains(QStringLiteral("Inconsistências Contábeis"))) << output;
    for (const char *line :
         {"2 | 28/02/2024 | 90017 | NF Saída | NF 7781/2 | Período contábil fechado.",
          "1 | 01/03/2024 | 184223 | NF Entrada | NF 48213/1 | Conta contábil de estoque",
          "1 | 01/03/2024 | 184230 | Ajuste Inventário | INV 1 | Lançamento sem centro"})
        EXPECT_TRUE(accounting.output.contains(QString::fromUtf8(line))) << line << "\n" << output;
    EXPECT_FALSE(accounting.output.contains(QStringLiteral("CTB_ONLINE"))) << output;
    EXPECT_EQ(pendingRows(db), 0);

    const ProcessResult message = runProcess(hostPath(), common + QStringList{"7"}, offscreen());
    EXPECT_EQ(message.exitCode, 4) << message.output.toStdString();
    EXPECT_TRUE(message.output.contains(
        QStringLiteral("Mensagem O inventário está sendo atualizado por outro usuário.")))
        << message.output.toStdString();
    EXPECT_FALSE(message.output.contains(QStringLiteral("ORA-00054")))
        << message.output.toStdString();
}

// Visualiza on the sample's inventory 6 opens the listing of what its stock preparation
// recorded; closing it leaves nothing pending. On inventory 7 the message window shows the
// database's sentence and Enter closes it.
TEST_F(HostUnderXvfb, VisualizaListsTheAccountingInconsistenciesAndClearsThem)
{
    const QString db = sampleDatabase();
    // The field keeps what was typed before: its text is cleared by keys.
    const QStringList steps{QStringLiteral("wait:^Relat.*Invent"),
                            QStringLiteral("click:60,91"),
                            QStringLiteral("type:6"),
                            QStringLiteral("key:Tab alt+v"),
                            QStringLiteral("wait:^Inconsist"),
                            countRecorded(db),
                            QStringLiteral("^Inconsist"),
                            QStringLiteral("gone:^Inconsist"),
                            countRecorded(db),
                            QStringLiteral("wait:^Relat.*Invent"),
                            QStringLiteral("click:60,91"),
                            QStringLiteral("key:End BackSpace"),
                            QStringLiteral("type:7"),
                            QStringLiteral("key:Tab alt+v"),
                            QStringLiteral("wait:^Mensagem$"),
                            QStringLiteral("present:^Inconsist"),
                            QStringLiteral("key:Return"),
                            QStringLiteral("gone:^Mensagem$"),
                            QStringLiteral("^Relat.*Invent")};
    const ProcessResult run = runUnderXvfb({QStringLiteral("--db"), db}, steps);
    const std::string output = run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << output;
    for (const char *line :
         {"e2e: found '^Inconsist'", "e2e: run RECORDED 3", "e2e: closed '^Inconsist'",
          "e2e: gone '^Inconsist'", "e2e: run RECORDED 0", "e2e: found '^Mensagem$'",
          "e2e: absent '^Inconsist'", "e2e: gone '^Mensagem$'", "e2e: closed '^Relat.*Invent'",
          "e2e: host exit 0"})
        EXPECT_TRUE(run.output.contains(QLatin1String(line))) << line << "\n" << output;
    EXPECT_EQ(pendingRows(db), 0);
}

} // namespace
