#include "HostProcess.h"
#include "PdfTools.h"
#include "RawDb.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QRegularExpression>

// What batch mode says on standard error about the PDF it wrote, in the user's language: the
// numbers printed as the overflow mark, named by the caption the page prints over their column,
// and an inventory that has no lines.
namespace {

using namespace hostprocess;

struct Language
{
    const char *number;
    const char *overflow; // one line about a number that did not fit
    const char *noLines;
};

const Language kLanguages[] = {
    {"1",
     "^Página \\d+, (produto \\d+|total), coluna \"([^\"]+)\": o número [\\d.,-]+ não cabe na "
     "coluna; impresso ###\\.$",
     "Inventário 8 sem linhas."},
    {"2",
     "^Página \\d+, (producto \\d+|total), columna \"([^\"]+)\": el número [\\d.,-]+ no cabe en "
     "la columna; impreso ###\\.$",
     "Inventario 8 sin líneas."},
    {"3",
     "^Page \\d+, (product \\d+|total), column \"([^\"]+)\": the number [\\d.,-]+ does not fit "
     "in the column; printed ###\\.$",
     "Inventory 8 has no lines."},
};

QStringList lines(const QString &output)
{
    return output.split(u'\n', Qt::SkipEmptyParts);
}

// Every number past its column is named in the user's language by the printed caption of its
// column: each part of the name is a heading of the page.
TEST(BatchMessages, NumbersThatDoNotFitAreNamedByTheirPrintedColumn)
{
    const QString db = sampleDatabase();
    {
        RawDb raw(db);
        raw.exec(QStringLiteral("UPDATE QUELA_PCP__LOTE_ENTRADA_DTBASE SET PESO = 1e12"));
        raw.exec(QStringLiteral("UPDATE QUELA_PCP__SALDO_ANTERIOR SET PESO_ESTOQUE = 1e12"));
    }
    for (const Language &language : kLanguages) {
        SCOPED_TRACE(language.number);
        const QString pdf = testsupport::tempDir() + QStringLiteral("/sumario.pdf");
        const ProcessResult run =
            runProcess(hostPath(),
                       {"--db", db, "--pdf", pdf, "--inventory", "1", "--basis", "0", "--language",
                        QString::fromLatin1(language.number)},
                       offscreen());
        const std::string output = run.output.toStdString();
        ASSERT_EQ(run.exitCode, 0) << output;
        const QString page = testsupport::pdfText(pdf);
        const QRegularExpression said(QString::fromUtf8(language.overflow));
        int named = 0;
        for (const QString &line : lines(run.output)) {
            const QRegularExpressionMatch m = said.match(line);
            if (!m.hasMatch())
                continue;
            ++named;
            EXPECT_FALSE(m.captured(2).contains(u'_')) << "an internal name: " << output;
            for (const QString &part : m.captured(2).split(QStringLiteral(" / ")))
                EXPECT_TRUE(page.contains(part)) << part.toStdString() << " is no heading";
        }
        EXPECT_GT(named, 0) << output;
    }
}

// An inventory without lines gives a blank page, as the window does; standard error says why
// and the run succeeds.
TEST(BatchMessages, AnInventoryWithoutLinesIsSaid)
{
    const QString db = sampleDatabase();
    {
        RawDb raw(db);
        raw.exec(QStringLiteral(
            "INSERT INTO QUELA_PCP__INVENTARIO (ID_INVENTARIO, DATA, DATA_INICIO_CONTAGEM, "
            "DATA_FIM_CONTAGEM, DATA_BASE_ESTOQUE, SITUACAO, CODIGO_ALMOXARIFADO) SELECT 8, DATA, "
            "DATA_INICIO_CONTAGEM, DATA_FIM_CONTAGEM, DATA_BASE_ESTOQUE, SITUACAO, "
            "CODIGO_ALMOXARIFADO FROM QUELA_PCP__INVENTARIO WHERE ID_INVENTARIO = 1"));
        ASSERT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM QUELA_PCP__INVENTARIO_PRODUTO "
                                           "WHERE ID_INVENTARIO = 8"))
                      .toInt(),
                  0);
    }
    for (const Language &language : kLanguages) {
        SCOPED_TRACE(language.number);
        const QString pdf = testsupport::tempDir() + QStringLiteral("/vazio.pdf");
        const ProcessResult run = runProcess(hostPath(),
                                             {"--db", db, "--pdf", pdf, "--inventory", "8",
                                              "--language", QString::fromLatin1(language.number)},
                                             offscreen());
        const std::string output = run.output.toStdString();
        EXPECT_EQ(run.exitCode, 0) << output;
        EXPECT_TRUE(lines(run.output).contains(QString::fromUtf8(language.noLines))) << output;
        EXPECT_TRUE(QFileInfo::exists(pdf)) << output;
    }
    // An inventory with lines says nothing of the kind.
    const QString pdf = testsupport::tempDir() + QStringLiteral("/cheio.pdf");
    const ProcessResult run =
        runProcess(hostPath(), {"--db", db, "--pdf", pdf, "--inventory", "1"}, offscreen());
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("sem linhas"))) << run.output.toStdString();
}

} // namespace
