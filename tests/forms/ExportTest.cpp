#include "PdfTools.h"
#include "RawDb.h"
#include "TestSupport.h"
#include "WorkbookReader.h"

#include "base/FormatSettings.h"
#include "base/LanguageDispatch.h"
#include "db/Database.h"
#include "db/Query.h"
#include "forms/C_Print_Form5.h"
#include "forms/Dialogs.h"
#include "report/Pipeline.h"
#include "report/Report.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testsupport::ReadCell;
using testsupport::ReadSheet;

const QString kProdutos = QStringLiteral(
    "select CODIGO \"Código\", DESCRICAO \"Descrição\", QTDE, PESO, PRECO, VALIDADE, PESAGEM, "
    "CODIGO_BARRAS from PRODUTO order by CODIGO");

// Fails while its 50th row is read, well after the cursor opened.
const QString kQuebra =
    QStringLiteral("with recursive s(n) as (select 1 union all select n + 1 from s where n < 100) "
                   "select n, case when n = 50 then abs(-9223372036854775807 - 1) end as x from s");

using testsupport::fileContents;

QStringList texts(const std::vector<ReadCell> &row)
{
    QStringList out;
    for (const ReadCell &cell : row)
        out << cell.value.toString();
    return out;
}

// A printable form on a small product table, with Brazilian number settings; every message
// box is recorded and each question answered with `answer`.
class ExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file.exec(QStringLiteral(
            "CREATE TABLE PRODUTO(CODIGO INTEGER, DESCRICAO VARCHAR(40), QTDE INTEGER, PESO REAL, "
            "PRECO NUMERIC(12,2), VALIDADE DATE, PESAGEM TIMESTAMP, CODIGO_BARRAS VARCHAR(20))"));
        file.exec(QStringLiteral(
            "INSERT INTO PRODUTO VALUES (1, 'Picanha Ção', 7, 12.5, 49.9, '2024-02-29', "
            "'2024-03-15 16:45:30', '00123'), (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
        database.attach(file.handle());
        settings.decimalSeparator = u',';
        settings.thousandSeparator = u'.';
        base::useFormatSettings(&settings);
        forms::setMessageScript([this](const forms::MessageRequest &request) {
            messages.push_back(request);
            return request.buttons.testFlag(QMessageBox::Yes) ? answer : QMessageBox::Ok;
        });
        form.reset(forms::createForm<forms::TF_Print_Form5>());
    }
    void TearDown() override
    {
        form.reset();
        query.close();
        database.close();
        forms::setMessageScript({});
        base::useFormatSettings(nullptr);
    }

    void open(const QString &sql)
    {
        query.close();
        query.sql().setText(sql);
        query.open();
    }

    QStringList messageTexts() const
    {
        QStringList out;
        for (const forms::MessageRequest &m : messages)
            out << m.text;
        return out;
    }

    RawDb file;
    db::Database database{QStringLiteral("Data_Base"), db::BackendKind::Sqlite};
    db::Query query;
    base::FormatSettings settings;
    std::unique_ptr<forms::TF_Print_Form5> form;
    std::vector<forms::MessageRequest> messages;
    QMessageBox::StandardButton answer = QMessageBox::No;
    const QString folder = testsupport::tempDir();
};

const QString kConcluida = QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?");
const QString kErro = QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta "
                                     "instalado o programa: Office ou OpenOffice.");
const QString kSobrescrever =
    QStringLiteral("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?");
const QString kSucesso = QStringLiteral("Relatório exportado com sucesso");
const QString kSemOffice = QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o "
                                          "OpenOffice.\nVerifique se algum destes softwares "
                                          "estão instalado!");

// Each field by its type: numbers as numbers, integers as integers, dates as dates; a null
// number as 0, other nulls as empty cells. The header holds the display labels; then comes the
// question to open the file.
TEST_F(ExportTest, queryRowsBecomeTypedCellsUnderTheirLabels)
{
    open(kProdutos);
    const QString xlsx = folder + QStringLiteral("/produtos.xlsx");
    form->exportar_excel2(query, xlsx);

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, QStringLiteral(".:: Processo Concluído ::."));
    EXPECT_EQ(messages[0].text, kConcluida);
    EXPECT_EQ(messages[0].icon, QMessageBox::Question);
    EXPECT_EQ(messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(query.eof());

    const std::vector<ReadSheet> sheets = testsupport::readWorkbook(xlsx);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name, QStringLiteral("Relatório"));
    EXPECT_EQ(sheets[1].name, QStringLiteral("Sheet2"));
    EXPECT_TRUE(sheets[1].rows.empty());
    ASSERT_EQ(sheets[0].rows.size(), 3u);
    EXPECT_EQ(texts(sheets[0].rows[0]), QStringList({"Código", "Descrição", "QTDE", "PESO", "PRECO",
                                                     "VALIDADE", "PESAGEM", "CODIGO_BARRAS"}));

    struct Expected
    {
        const char *type;
        QVariant value;
    };
    const std::vector<Expected> full = {{"int", 1},
                                        {"str", QStringLiteral("Picanha Ção")},
                                        {"int", 7},
                                        {"float", 12.5},
                                        {"float", 49.9},
                                        {"datetime", QStringLiteral("2024-02-29T00:00:00")},
                                        {"datetime", QStringLiteral("2024-03-15T16:45:30")},
                                        {"str", QStringLiteral("00123")}};
    // A null number is 0 and a null text empty; a null date is empty too, not the day count 0
    // that readers take for 00/01/1900.
    const std::vector<Expected> nulls = {{"int", 2},
                                         {"NoneType", QVariant()},
                                         {"int", 0},
                                         {"int", 0},
                                         {"int", 0},
                                         {"NoneType", QVariant()},
                                         {"NoneType", QVariant()},
                                         {"NoneType", QVariant()}};
    for (const auto &[row, expected] : {std::pair{1, full}, std::pair{2, nulls}}) {
        const std::vector<ReadCell> &cells = sheets[0].rows[size_t(row)];
        ASSERT_EQ(cells.size(), expected.size());
        for (size_t c = 0; c < cells.size(); ++c) {
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(row).arg(c).toStdString());
            EXPECT_EQ(cells[c].type, QString::fromLatin1(expected[c].type));
            EXPECT_EQ(cells[c].value, expected[c].value) << cells[c].value.toString().toStdString();
        }
    }
    EXPECT_EQ(sheets[0].rows[1][5].format, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(sheets[0].rows[1][6].format, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
}

// A computed column takes its type from its first row; a fraction further down is still a
// fraction in its cell, not cut to a whole number.
TEST_F(ExportTest, aComputedWholeNumberColumnKeepsTheFractionsOfLaterRows)
{
    open(QStringLiteral("SELECT SUM(QTDE) * 0 + 0 AS PESO FROM PRODUTO UNION ALL "
                        "SELECT 175.998 UNION ALL SELECT -0.25"));
    const QString xlsx = folder + QStringLiteral("/pesos.xlsx");
    form->exportar_excel2(query, xlsx);
    const std::vector<ReadSheet> sheets = testsupport::readWorkbook(xlsx);
    ASSERT_FALSE(sheets.empty());
    ASSERT_EQ(sheets[0].rows.size(), 4u);
    EXPECT_EQ(sheets[0].rows[1][0].value, QVariant(0));
    EXPECT_EQ(sheets[0].rows[2][0].value, QVariant(175.998));
    EXPECT_EQ(sheets[0].rows[3][0].value, QVariant(-0.25));
}

// A query without rows gives the header alone, and the question as usual. Each export through
// the same form appends one more empty sheet to the workbook it writes.
TEST_F(ExportTest, emptyQueriesAndRepeatedExportsThroughOneForm)
{
    open(kProdutos + QStringLiteral(" limit 0"));
    const QString first = folder + QStringLiteral("/vazio.xlsx");
    form->exportar_excel2(query, first);
    EXPECT_EQ(messageTexts(), QStringList{kConcluida});
    std::vector<ReadSheet> sheets = testsupport::readWorkbook(first);
    ASSERT_EQ(sheets.size(), 2u);
    ASSERT_EQ(sheets[0].rows.size(), 1u);
    EXPECT_EQ(sheets[0].rows[0].size(), 8u);

    open(QStringLiteral("select CODIGO from PRODUTO order by CODIGO"));
    const QString second = folder + QStringLiteral("/segundo.xlsx");
    form->exportar_excel2(query, second);
    sheets = testsupport::readWorkbook(second);
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].name, QStringLiteral("Relatório"));
    EXPECT_EQ(sheets[1].name, QStringLiteral("Sheet2"));
    EXPECT_EQ(sheets[2].name, QStringLiteral("Sheet3"));
    ASSERT_EQ(sheets[0].rows.size(), 3u); // the first sheet was cleared: one column now
    EXPECT_EQ(texts(sheets[0].rows[0]), QStringList{QStringLiteral("CODIGO")});
    EXPECT_TRUE(sheets[2].rows.empty());
}

// Whatever fails (a folder that cannot be written, a row the database refuses half-way) shows
// the one message, asks nothing and leaves neither a file nor a temporary one; an existing file
// stays as it was. The query stays on the row it reached.
TEST_F(ExportTest, aFailedSpreadsheetExportShowsTheOneMessageAndWritesNothing)
{
    const QString xlsx = folder + QStringLiteral("/relatorio.xlsx");
    ASSERT_TRUE(testsupport::writeFile(xlsx, "old"));
    open(kProdutos);
    {
        const testsupport::ReadOnlyFolder readOnly(folder);
        if (!readOnly.isReadOnly())
            GTEST_SKIP() << "this file system cannot make a folder read-only for root";
        form->exportar_excel2(query, xlsx);
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, kErro);
    EXPECT_EQ(messages[0].icon, QMessageBox::Information);
    EXPECT_EQ(messages[0].buttons, QMessageBox::Ok);
    EXPECT_TRUE(messages[0].detail.contains(xlsx)) << messages[0].detail.toStdString();
    EXPECT_EQ(fileContents(xlsx), QByteArray("old"));

    messages.clear();
    open(kQuebra);
    const QString broken = folder + QStringLiteral("/quebrado.xlsx");
    form->exportar_excel2(query, broken);
    EXPECT_EQ(messageTexts(), QStringList{kErro});
    EXPECT_GE(query.recordNo(), 48);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("relatorio.xlsx")});
}

// A folder that is not there is named as the reason, not a missing office suite.
TEST_F(ExportTest, aMissingFolderIsTheReasonGiven)
{
    open(kProdutos);
    const QString missing = folder + QStringLiteral("/nao-existe");
    form->exportar_excel2(query, missing + QStringLiteral("/relatorio.xlsx"));
    EXPECT_EQ(
        messageTexts(),
        QStringList{
            QStringLiteral("Erro ao Gerar Arquivo! A pasta \"%1\" não existe.").arg(missing)});
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// Yes to the question opens the file: with no desktop application for it, in LibreOffice when
// soffice is on the PATH, started with the file's absolute name as its one argument; with
// neither, the warning follows and the file stays written.
TEST_F(ExportTest, openingTheSpreadsheetAfterTheExport)
{
    const QString bin = folder + QStringLiteral("/bin");
    const QString received = folder + QStringLiteral("/argumentos.txt");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(
        testsupport::writeFile(bin + QStringLiteral("/soffice"),
                               QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1.tmp'\n"
                                              "/bin/mv '%1.tmp' '%1'\n")
                                   .arg(received)
                                   .toUtf8()));
    QFile::setPermissions(bin + QStringLiteral("/soffice"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
    answer = QMessageBox::Yes;
    open(kProdutos);

    qputenv("PATH", QFile::encodeName(bin));
    const QString odd = folder + QStringLiteral("/-planilha de 'teste' $(x).xlsx");
    const QString current = QDir::currentPath();
    const auto restoreCurrent = qScopeGuard([&current] { QDir::setCurrent(current); });
    QDir::setCurrent(folder);
    form->exportar_excel2(query, QStringLiteral("-planilha de 'teste' $(x).xlsx"));
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(received) && waited.elapsed() < 10000)
        QTest::qWait(20);
    EXPECT_EQ(messageTexts(), QStringList{kConcluida});
    EXPECT_EQ(QString::fromUtf8(fileContents(received)), QStringLiteral("1\n") + odd + u'\n');

    messages.clear();
    qputenv("PATH", QFile::encodeName(folder + QStringLiteral("/nada")));
    const QString xlsx = folder + QStringLiteral("/sem_office.xlsx");
    form->exportar_excel2(query, xlsx);
    EXPECT_EQ(messageTexts(), QStringList({kConcluida, kSemOffice}));
    EXPECT_EQ(messages.back().caption, QStringLiteral(".:: Advertência ::."));
    EXPECT_EQ(messages.back().icon, QMessageBox::Warning);
    EXPECT_EQ(testsupport::readWorkbook(xlsx).size(), 3u); // a sheet more for the second export
}

// The writer of its own: a cell is a number when its text reads as one in the number settings
// in force, else a date when it reads as one, else text; a column is widened to its label + 3
// on the first row and to a value's text + 10 whenever a value is wider. No rows, no header.
TEST_F(ExportTest, theSpreadsheetWriterReadsEachTextAsNumberDateOrText)
{
    file.exec(QStringLiteral("CREATE TABLE T(A VARCHAR(20), B VARCHAR(20))"));
    file.exec(
        QStringLiteral("INSERT INTO T VALUES ('00123', '12,5'), ('1.234,5', '29/02/2024'), "
                       "('15/03/2024 16:45:30', 'Câmara Fria Central Matriz'), (NULL, '-0,25')"));
    open(QStringLiteral("select A \"Um rótulo bem comprido\", B, 7 C from T order by rowid"));
    const QString xlsx = folder + QStringLiteral("/escrito.xlsx");
    form->exportar_excel(query, xlsx, 2);
    EXPECT_EQ(messageTexts(), QStringList{kSucesso});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    const std::vector<ReadSheet> sheets = testsupport::readWorkbook(xlsx);
    ASSERT_EQ(sheets.size(), 1u);
    const auto &rows = sheets[0].rows;
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(texts(rows[0]), QStringList({"Um rótulo bem comprido", "B"}));
    const std::vector<std::pair<const char *, QVariant>> expected = {
        {"int", 123},
        {"float", 12.5},
        {"str", QStringLiteral("1.234,5")},
        {"datetime", QStringLiteral("2024-02-29T00:00:00")},
        {"datetime", QStringLiteral("2024-03-15T16:45:30")},
        {"str", QStringLiteral("Câmara Fria Central Matriz")},
        {"NoneType", QVariant()},
        {"float", -0.25},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        const ReadCell &cell = rows[1 + i / 2][i % 2];
        SCOPED_TRACE(i);
        EXPECT_EQ(cell.type, QString::fromLatin1(expected[i].first));
        EXPECT_EQ(cell.value, expected[i].second) << cell.value.toString().toStdString();
    }
    // Column A: its label of 22 characters -> 25, which its values fit; column B: its label
    // leaves the default, then 10 characters -> 20, then 26 -> 36.
    EXPECT_EQ(sheets[0].widths.at(QStringLiteral("A")), testsupport::storedColumnWidth(25));
    EXPECT_EQ(sheets[0].widths.at(QStringLiteral("B")), testsupport::storedColumnWidth(36));
    EXPECT_EQ(sheets[0].widths.count(QStringLiteral("C")), 0u);

    messages.clear();
    open(QStringLiteral("select A from T where 0"));
    const QString empty = folder + QStringLiteral("/nada.xlsx");
    form->exportar_excel(query, empty, 0);
    EXPECT_TRUE(testsupport::readWorkbook(empty).at(0).rows.empty());
}

// Before replacing a file both writers ask; No leaves the file and says nothing more. Errors
// are not caught by the writer of its own, but the wait cursor goes back.
TEST_F(ExportTest, overwriteQuestionAndErrorsOfTheWritersThatAsk)
{
    const QString xlsx = folder + QStringLiteral("/existe.xlsx");
    ASSERT_TRUE(testsupport::writeFile(xlsx, "old"));
    open(kProdutos);
    form->exportar_excel(query, xlsx, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, kSobrescrever);
    EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(fileContents(xlsx), QByteArray("old"));

    answer = QMessageBox::Yes;
    messages.clear();
    form->exportar_excel(query, xlsx, 0);
    EXPECT_EQ(messageTexts(), QStringList({kSobrescrever, kSucesso}));
    EXPECT_EQ(testsupport::readWorkbook(xlsx).at(0).rows.size(), 3u);

    open(kQuebra);
    EXPECT_ANY_THROW(form->exportar_excel(query, folder + QStringLiteral("/falha.xlsx"), 0));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/falha.xlsx")));
}

// The report printed anew into the file, the device settings kept afterwards; an existing file
// is replaced only after Yes.
TEST_F(ExportTest, reportToPdf)
{
    report::MemoryDataSource data{{QStringLiteral("NAME")}};
    data.addRow({QStringLiteral("Câmara Fria Central")});
    report::Pipeline pipeline{&data, QStringLiteral("rows")};
    report::Report relatorio;
    relatorio.setPipeline(&pipeline);
    relatorio.detail().setHeight(6);
    relatorio.detail().addField(QStringLiteral("NAME"), QRectF(0, 0, 80, 5),
                                report::Font{QStringLiteral("Arial"), 10});

    const QString pdf = folder + QStringLiteral("/relatorio.pdf");
    form->exportar_pdf(relatorio, pdf);
    EXPECT_EQ(messageTexts(), QStringList{kSucesso});
    EXPECT_EQ(messages[0].icon, QMessageBox::Information);
    EXPECT_TRUE(testsupport::pdfText(pdf).contains(QStringLiteral("Câmara Fria Central")));
    EXPECT_TRUE(testsupport::pdfProblems(pdf).isEmpty());
    EXPECT_EQ(relatorio.deviceType(), report::Device::PDFFile);
    EXPECT_EQ(relatorio.outputFileName(), pdf);
    EXPECT_FALSE(relatorio.showPrintDialog());

    ASSERT_TRUE(testsupport::writeFile(pdf, "old"));
    messages.clear();
    form->exportar_pdf(relatorio, pdf);
    EXPECT_EQ(messageTexts(), QStringList{kSobrescrever});
    EXPECT_EQ(fileContents(pdf), QByteArray("old"));

    answer = QMessageBox::Yes;
    messages.clear();
    form->exportar_pdf(relatorio, pdf);
    EXPECT_EQ(messageTexts(), QStringList({kSobrescrever, kSucesso}));
    EXPECT_TRUE(testsupport::pdfText(pdf).contains(QStringLiteral("Câmara Fria Central")));
}

// What the export says is said in the session's language: its success, a folder that is not
// there and a file it may not replace.
TEST_F(ExportTest, itsMessagesSpeakTheSessionsLanguage)
{
    base::LanguageDispatcher dispatcher;
    base::LanguageDispatcher *before = base::mainLanguageDispatcher();
    base::setMainLanguageDispatcher(&dispatcher);
    const auto restore = qScopeGuard([before] { base::setMainLanguageDispatcher(before); });
    report::MemoryDataSource data{{QStringLiteral("NAME")}};
    data.addRow({QStringLiteral("Câmara Fria Central")});
    report::Pipeline pipeline{&data, QStringLiteral("rows")};
    report::Report relatorio;
    relatorio.setPipeline(&pipeline);
    relatorio.detail().setHeight(6);
    relatorio.detail().addField(QStringLiteral("NAME"), QRectF(0, 0, 80, 5),
                                report::Font{QStringLiteral("Arial"), 10});
    const QString missing = folder + QStringLiteral("/nao-existe");
    const QString locked = folder + QStringLiteral("/travado.pdf");
    ASSERT_TRUE(testsupport::writeFile(locked, "old"));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup));
    const struct
    {
        int language;
        QString exported;
        QString noFolder;
        QString readOnly;
    } cases[] = {
        {1, kSucesso, QStringLiteral("Erro ao Gerar Arquivo! A pasta \"%1\" não existe."),
         QStringLiteral("Não foi possível gravar o arquivo %1: o arquivo é somente leitura.")},
        {2, QStringLiteral("Informe exportado con éxito"),
         QStringLiteral("¡Error al Generar Archivo! La carpeta \"%1\" no existe."),
         QStringLiteral("No fue posible grabar el archivo %1: el archivo es de solo lectura.")},
        {3, QStringLiteral("Report exported successfully"),
         QStringLiteral("Error Creating the File! The folder \"%1\" does not exist."),
         QStringLiteral("The file %1 could not be written: the file is read-only.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        dispatcher.setActiveLanguage(c.language);
        messages.clear();
        form->exportar_pdf(relatorio, folder + QStringLiteral("/relatorio%1.pdf").arg(c.language));
        EXPECT_EQ(messageTexts(), QStringList{c.exported});

        messages.clear();
        open(kProdutos);
        form->exportar_excel2(query, missing + QStringLiteral("/relatorio.xlsx"));
        EXPECT_EQ(messageTexts(), QStringList{c.noFolder.arg(missing)});

        answer = QMessageBox::Yes;
        try {
            form->exportar_pdf(relatorio, locked);
            ADD_FAILURE() << "a read-only file was replaced";
        } catch (const std::exception &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.readOnly.arg(locked));
        }
        answer = QMessageBox::No;
    }
}

} // namespace
