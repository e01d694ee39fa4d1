#include "HostProcess.h"
#include "RawDb.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace hostprocess;

constexpr int kPageSize = 4096;
const QString kDamaged = QString::fromUtf8("O banco de dados do host está danificado");

QProcessEnvironment odbcRegistration()
{
    QProcessEnvironment env = offscreen();
    env.insert(QStringLiteral("ODBCSYSINI"), testsupport::buildDir() + QStringLiteral("/odbc"));
    return env;
}

QStringList reach(bool odbc, const QString &db)
{
    if (!odbc)
        return {QStringLiteral("--db"), db};
    return {QStringLiteral("--odbc"),
            QStringLiteral("DRIVER={SumarioSQLite3};Database=%1;LoadExt=%2/libquela_hostdb.so;"
                           "SumarioServer=hostdb")
                .arg(db, testsupport::buildDir())};
}

// The first page of a table or index, as the file's schema names it.
int rootPage(const QString &db, const QString &name)
{
    RawDb raw(db);
    return raw
        .value(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = '%1'").arg(name))
        .toInt();
}

// One bit of one byte changed, as a failing disk or a stray write would leave it.
void flipByte(const QString &file, int page, int offset)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 at = qint64(page - 1) * kPageSize + offset;
    ASSERT_TRUE(f.seek(at));
    char byte = 0;
    ASSERT_TRUE(f.getChar(&byte));
    ASSERT_TRUE(f.seek(at));
    ASSERT_TRUE(f.putChar(char(byte ^ 0x10)));
}

QString pdfText(const QString &pdf)
{
    return runProcess(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, "-"}).output;
}

ProcessResult batchPdf(bool odbc, const QString &db, const QString &pdf)
{
    return runProcess(hostPath(),
                      reach(odbc, db) + QStringList{"--language", "1", "--pdf", pdf, "--inventory",
                                                    "1", "--basis", "0", "--labels"},
                      odbcRegistration());
}

// One changed byte in a page the summary reads, of an index or of a table: the run refuses
// with the message, whatever reads the file, and the file the user had stays as it was.
TEST(DamagedDatabase, APageThatChangedIsRefusedAndNothingIsWritten)
{
    const QString sample = sampleDatabase({40, 1200});
    const QString dir = testsupport::tempDir();
    struct Case
    {
        const char *name;
        const char *object;
        int offset;
    };
    const Case cases[] = {
        {"an index page", "QUELA_PCP__INVENTARIO_CONTAGEM_I1", kPageSize - 200},
        {"a table page", "QUELA_PCP__LOTE_ENTRADA_DTBASE", kPageSize - 200},
        {"a page's header", "QUELA_PCP__LOTE_ENTRADA_DTBASE", 3},
        // Read by the host's routines and table functions, inside the report's statements.
        {"a page a routine reads", "QUELA_PCP__CUSTO_PRODUTO_HIST", kPageSize - 200},
        {"a previous balance's page", "QUELA_PCP__SALDO_ANTERIOR", kPageSize - 200},
    };
    const QByteArray old = "the report of yesterday";
    for (const Case &c : cases) {
        const QString db = QStringLiteral("%1/damaged.db").arg(dir);
        QFile::remove(db);
        ASSERT_TRUE(QFile::copy(sample, db));
        flipByte(db, rootPage(db, QLatin1String(c.object)), c.offset);
        for (const bool odbc : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (odbc ? " through ODBC" : " on SQLite"));
            const QString pdf = QStringLiteral("%1/kept.pdf").arg(dir);
            ASSERT_TRUE(testsupport::writeFile(pdf, old));
            const ProcessResult run = batchPdf(odbc, db, pdf);
            EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
            EXPECT_TRUE(run.output.contains(kDamaged)) << run.output.toStdString();
            EXPECT_EQ(testsupport::fileContents(pdf), old);
            const QString missing = QStringLiteral("%1/new.pdf").arg(dir);
            QFile::remove(missing);
            EXPECT_NE(batchPdf(odbc, db, missing).exitCode, 0);
            EXPECT_FALSE(QFile::exists(missing));
        }
        SCOPED_TRACE(std::string(c.name) + " in the hostdb tool");
        const ProcessResult summary = runProcess(
            testsupport::buildDir() + QStringLiteral("/hostdb"),
            {QStringLiteral("summary"), db, QStringLiteral("--inventory"), QStringLiteral("1")});
        EXPECT_EQ(summary.exitCode, 1) << summary.output.toStdString();
        EXPECT_TRUE(summary.output.contains(kDamaged)) << summary.output.toStdString();
    }
}

// A file whose pages keep no checksums (made before they did) prints as before, and the same
// summary as the file that keeps them, on both backends.
TEST(DamagedDatabase, AFileWithoutChecksumsPrintsTheSameSummary)
{
    const QString dir = testsupport::tempDir();
    const QString sealed = sampleDatabase({40, 1200});
    const QString older = dir + QStringLiteral("/older.db");
    hostdb::createSampleDatabase(older, QStringLiteral("segredo"), {40, 1200, 1, false});
    ASSERT_EQ(testsupport::fileContents(sealed).at(20), 8);
    ASSERT_EQ(testsupport::fileContents(older).at(20), 0);
    for (const bool odbc : {false, true}) {
        SCOPED_TRACE(odbc ? "through ODBC" : "on SQLite");
        QString texts[2];
        const QString files[2] = {sealed, older};
        for (int f = 0; f < 2; ++f) {
            const QString pdf = QStringLiteral("%1/%2.pdf").arg(dir).arg(f);
            const ProcessResult run = batchPdf(odbc, files[f], pdf);
            EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
            texts[f] = pdfText(pdf);
        }
        EXPECT_TRUE(texts[0].contains(QString::fromUtf8("Sumário de Inventário")));
        EXPECT_EQ(texts[0], texts[1]);
    }
}

} // namespace
