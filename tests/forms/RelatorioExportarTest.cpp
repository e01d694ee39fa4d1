#include "RawDb.h"
#include "TestSupport.h"
#include "WorkbookReader.h"

#include "db/Database.h"
#include "db/Query.h"
#include "forms/C_Print_Form5.h"
#include "forms/Dialogs.h"
#include "forms/U_RelatorioExportar.h"
#include "report/Pipeline.h"
#include "report/Report.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

namespace {

using forms::F_Print_Form5;
using forms::F_RelatorioExportar;
using forms::TF_RelatorioExportar;

// A printable form hands a query and a report to the export dialog; the user's steps run while
// the dialog shows, every message is recorded and questions are answered No.
class RelatorioExportarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file.exec(QStringLiteral("CREATE TABLE T(N INTEGER, NOME VARCHAR(20))"));
        file.exec(QStringLiteral("INSERT INTO T VALUES (1, 'Picanha'), (2, 'Cupim')"));
        database.attach(file.handle());
        query.sql().setText(QStringLiteral("select N, NOME from T order by N"));
        query.open();
        data.addRow({QStringLiteral("Câmara Fria")});
        relatorio.setPipeline(&pipeline);
        relatorio.detail().setHeight(6);
        relatorio.detail().addField(QStringLiteral("NAME"), QRectF(0, 0, 80, 5),
                                    report::Font{QStringLiteral("Arial"), 10});
        forms::setMessageScript([this](const forms::MessageRequest &request) {
            messages << request.text;
            return request.buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        forms::setDialogScript({});
        forms::setMessageScript({});
        query.close();
        database.close();
    }

    // Opens the dialog through a printable form; `user` acts on it as it shows. The file
    // dialog, when asked, chooses `chosen`.
    void exportWith(const std::function<void(TF_RelatorioExportar &)> &user)
    {
        forms::setDialogScript([&](QDialog &d) -> std::optional<int> {
            if (auto *save = qobject_cast<QFileDialog *>(&d)) {
                saveDialogs << save;
                save->selectFile(chosen);
                return QDialog::Accepted;
            }
            auto *dialog = qobject_cast<TF_RelatorioExportar *>(&d);
            if (!dialog)
                return std::nullopt;
            dialog->show();
            QApplication::setActiveWindow(dialog);
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            user(*dialog);
            return dialog->result();
        });
        const std::unique_ptr<forms::TF_Print_Form5> form(
            forms::createForm<forms::TF_Print_Form5>());
        form->exportar_relatorio(query, relatorio, 7);
    }

    QStringList files() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

    RawDb file;
    db::Database database{QStringLiteral("Data_Base"), db::BackendKind::Sqlite};
    db::Query query;
    report::MemoryDataSource data{{QStringLiteral("NAME")}};
    report::Pipeline pipeline{&data, QStringLiteral("rows")};
    report::Report relatorio;
    QStringList messages;
    QList<QFileDialog *> saveDialogs;
    const QString folder = testsupport::tempDir();
    QString chosen = folder + QStringLiteral("/escolhido");
};

const QString kSemCaminho =
    QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
const QString kConcluida = QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?");
const QString kSucesso = QStringLiteral("Relatório exportado com sucesso");

TEST_F(RelatorioExportarTest, layoutAndLifetime)
{
    exportWith([&](TF_RelatorioExportar &d) {
        EXPECT_EQ(F_RelatorioExportar, &d);
        ASSERT_NE(F_Print_Form5, nullptr);
        EXPECT_FALSE(F_Print_Form5->isVisible());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Exportar"));
        EXPECT_EQ(d.B_Localiza->text(), QStringLiteral("&Salvar"));
        EXPECT_EQ(d.B_Localiza->toolTip(), QStringLiteral("Salvar"));
        EXPECT_FALSE(d.b_detalhe->isVisible());
        EXPECT_FALSE(d.b_imprime->isVisible());
        EXPECT_FALSE(d.b_grafico->isVisible());
        EXPECT_TRUE(d.B_Sair->isVisible());
        EXPECT_EQ(d.cxComboFormaExportar->count(), 2);
        EXPECT_EQ(d.cxComboFormaExportar->itemText(0), QStringLiteral("Excel"));
        EXPECT_EQ(d.cxComboFormaExportar->itemText(1), QStringLiteral("PDF"));
        EXPECT_EQ(d.cxComboFormaExportar->currentIndex(), 0);
        EXPECT_EQ(d.SaveDialog1->defaultSuffix(), QStringLiteral("xlsx"));
        EXPECT_EQ(d.Q_Registro, &query);
        EXPECT_EQ(d.ppRelatorio, &relatorio);
        EXPECT_EQ(d.NumeroTotalColunas, 7);
        // Enter moves from the format to the path; Esc closes the dialog.
        d.cxComboFormaExportar->setFocus();
        QTest::keyClick(d.cxComboFormaExportar, Qt::Key_Return);
        EXPECT_TRUE(d.caminho->hasFocus());
        QTest::keyClick(d.caminho, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(F_RelatorioExportar, nullptr);
    EXPECT_EQ(F_Print_Form5, nullptr);
}

// Salvar with no path says so and puts the cursor in the path field; the spreadsheet takes the
// path as typed, the PDF gets ".pdf" appended whatever the path ends in; a name chosen in the
// file dialog gets "xlsx" when typed without an extension. The dialog stays open throughout,
// and each spreadsheet export adds a sheet to the one workbook of the hidden form.
TEST_F(RelatorioExportarTest, salvarWritesWhereTheUserSaid)
{
    exportWith([&](TF_RelatorioExportar &d) {
        d.B_Localiza->click();
        EXPECT_EQ(messages, QStringList{kSemCaminho});
        EXPECT_TRUE(d.caminho->hasFocus());
        EXPECT_TRUE(files().isEmpty());

        messages.clear();
        QTest::keyClicks(d.caminho, folder + QStringLiteral("/rel"));
        d.B_Localiza->click();
        d.B_Localiza->click();
        EXPECT_EQ(messages, QStringList({kConcluida, kConcluida}));
        EXPECT_EQ(testsupport::readWorkbook(folder + QStringLiteral("/rel")).size(), 3u);

        messages.clear();
        d.cxComboFormaExportar->setCurrentIndex(1);
        d.B_Localiza->click();
        d.caminho->setText(folder + QStringLiteral("/rel.pdf"));
        d.B_Localiza->click();
        EXPECT_EQ(messages, QStringList({kSucesso, kSucesso}));

        d.b_arquivo->click();
        ASSERT_EQ(saveDialogs.size(), 1);
        EXPECT_EQ(d.caminho->text(), chosen + QStringLiteral(".xlsx"));
        d.B_Localiza->click(); // still PDF
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_EQ(files(), QStringList({"escolhido.xlsx.pdf", "rel", "rel.pdf", "rel.pdf.pdf"}));
}

} // namespace
