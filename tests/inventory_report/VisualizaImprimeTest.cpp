/*
 * Drives the real report form with button clicks and batch requests, and checks what the user
 * would see and what state is left behind. Since message boxes, dialogs and exceptions are all
 * routed to scripts, a press runs to its end without a person and its traces land in the fixture's
 * members. A typical test fills the form, presses Visualiza or Imprime, then reads those members
 * and the form's queries. The last test hands the same form to the batch function, which must
 * write a file without opening a dialog.
 */
#include "InventoryReportFixture.h"
#include "TestSupport.h"

#include "base/FormatSettings.h"
#include "forms/AppExceptions.h"
#include "forms/Dialogs.h"
#include "forms/U_Preview.h"
#include "forms/controls/RadioGroup.h"
#include "hostdb/OracleDialect.h"
#include "report/PageViewer.h"
#include "reports/inventory_summary/BatchSummary.h"
#include "reports/inventory_summary/U_RSumarioInventarioFisico.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <functional>
#include <optional>

using inventory_summary::TF_RSumarioInventarioFisico;

namespace inventoryreport {
namespace {

// The report form on the report fixture: Visualiza and Imprime pressed as a user presses them
// (through the guard), message boxes and dialogs answered by script.
class VisualizaImprimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base::useLocaleSeparators(QStringLiteral("pt_BR"));
        path = newReportFixtureFile();
        database.params = {QStringLiteral("SERVER NAME=") + path};
        database.open();
        // Each message box is recorded and answered with Ok, so a warning never blocks the run and
        // can be checked afterwards.
        forms::setMessageScript([this](const forms::MessageRequest &request) {
            messages.append(request);
            return QMessageBox::Ok;
        });
        // An exception that ends a button's handler arrives here as text, so a test that expects
        // success must also check that this list is empty.
        forms::setExceptionHandler(
            [this](const std::exception_ptr &e) { errors.append(forms::exceptionText(e)); });
        // Stands in for the user at each dialog. For a preview it records the state at that
        // moment, because the form closes the report query and releases the preview before the
        // press returns. A print dialog is accepted or cancelled according to printTo, and other
        // dialogs get no scripted answer.
        forms::setDialogScript([this](QDialog &dialog) -> std::optional<int> {
            if (auto *preview = qobject_cast<forms::TF_Preview *>(&dialog)) {
                ++previews;
                cursorInPreview = QApplication::overrideCursor() != nullptr;
                report::Report *shown = preview->ppViewer1->report();
                shownLayout = shown ? shown->objectName() : QString();
                deviceType = shown ? shown->deviceType() : std::optional<report::Device>();
                relatorioOpenInPreview = form->Q_Relatorio.active();
                if (shown) {
                    device.print(*shown); // the pages as the preview produces them
                }
                // The test's own hook runs last, so what was recorded above stays valid even when
                // the hook throws.
                if (inPreview)
                    inPreview(*preview);
                return 0;
            }
            if (auto *print = qobject_cast<QPrintDialog *>(&dialog)) {
                ++printDialogs;
                if (printTo.isEmpty())
                    return QDialog::Rejected;
                // Output goes to a PDF file, so no real printer is needed.
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(printTo);
                return QDialog::Accepted;
            }
            return std::nullopt;
        });
        form.reset(forms::createForm<TF_RSumarioInventarioFisico>());
        // Counted each time the report query opens: the stock preparation's log rows by then.
        form->Q_Relatorio.afterOpen = [this](db::Query &) { logRowsAtOpen << logRows(); };
    }

    void TearDown() override
    {
        // The form goes while its database is still there and the scripts can still answer. The
        // scripts are cleared next, as they capture this fixture and must not outlive it.
        form.reset();
        forms::setDialogScript({});
        forms::setMessageScript({});
        forms::setExceptionHandler({});
    }

    // Counts the rows of the stock log through a query of its own, leaving the form's queries
    // untouched. Rows add up over a test, one for each press that gets as far as the stock
    // preparation.
    int logRows()
    {
        db::Query count;
        count.sql().add(QStringLiteral("select count(*) n from quela_pcp.estoque_fisico_log"));
        count.open();
        return int(count.field(0).asInteger());
    }

    void fill(const QString &inventory, int basis, bool labels = true)
    {
        form->edtInventario->setText(inventory);
        form->RadioGroup1->setItemIndex(basis);
        form->cbCaixas->setChecked(labels);
    }

    // click() returns only after the handler has finished, dialogs included, so results can be
    // checked at once. The override cursor is checked here for every press, failing ones too.
    void press(QToolButton *button)
    {
        button->click();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "hourglass left behind";
    }

    QString path;
    hostdb::HostConnection database{QStringLiteral("Data_Base"), db::BackendKind::Sqlite};
    // Declared after the database, so that it is also destroyed before it should TearDown not run.
    std::unique_ptr<TF_RSumarioInventarioFisico> form;
    report::RecordingDevice device;
    QList<forms::MessageRequest> messages;
    QStringList errors;
    QList<int> logRowsAtOpen;
    int previews = 0;
    int printDialogs = 0;
    bool cursorInPreview = false;
    bool relatorioOpenInPreview = false;
    QString shownLayout;
    // Empty when the preview showed no report, which differs from a report with some other device.
    std::optional<report::Device> deviceType;
    // File the print dialog is accepted with; empty means the user cancels.
    QString printTo;
    std::function<void(forms::TF_Preview &)> inPreview;
};

TEST_F(VisualizaImprimeTest, ChecksWarnAndRunNothing)
{
    struct CheckCase
    {
        const char *name;
        const char *inventory;
        int basis;
        const char *table;
        const char *message;
    };
    // The 30-digit code is far beyond a 64-bit integer, which ends at 19 digits. It has to come
    // back unchanged in the message, not as an overflowed number or a database error.
    const CheckCase cases[] = {
        {"empty inventory", "", 4, "", "Informe o inventário para poder continuar!"},
        {"blank inventory", "   ", 0, "", "Informe o inventário para poder continuar!"},
        {"stock price table without a table", "50", 2, "", "Informe a Tabela de Preço!"},
        // A blank summary under a code that names nothing would pass for that inventory's.
        {"unknown inventory", "999", 4, "", "Inventário 999 não encontrado."},
        {"a 30-digit code", "123456789012345678901234567890", 0, "",
         "Inventário 123456789012345678901234567890 não encontrado."},
    };
    for (const CheckCase &c : cases) {
        for (QToolButton *button : {form->B_Visualiza, form->B_Imprime}) {
            SCOPED_TRACE(c.name);
            messages.clear();
            fill(QString::fromUtf8(c.inventory), c.basis);
            form->Ed_TabelaPreco->setText(QString::fromUtf8(c.table));
            press(button);
            // Exactly one message: the first failed check ends the press, for either button.
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0].caption, QStringLiteral(".:: Advertência ::."));
            EXPECT_EQ(messages[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
            EXPECT_EQ(messages[0].buttons, QMessageBox::Ok);
        }
    }
    EXPECT_TRUE(errors.isEmpty());
    // No log rows means the checks come before the stock preparation, so a refused request changes
    // nothing there.
    EXPECT_EQ(logRows(), 0);
    EXPECT_EQ(previews + printDialogs, 0);
}

// The stock preparation runs before the report query on every press; the basis picks the layout,
// which the preview produces from the open data and releases.
TEST_F(VisualizaImprimeTest, VisualizaPreparesStockAndPreviewsTheLayoutOfTheBasis)
{
    struct PreviewCase
    {
        const char *name;
        int basis;
        const char *layout;
        const char *weight; // Costela's previous balance
    };
    // Only basis 4 uses ppReport, which prints the weight with two decimals; the valued layout
    // prints three. Basis 2 needs a price table and has its own test.
    const PreviewCase cases[] = {{"no value", 4, "ppReport", "100,25"},
                                 {"product cost", 0, "ppReportValor", "100,250"},
                                 {"average cost", 1, "ppReportValor", "100,250"},
                                 {"last entry", 3, "ppReportValor", "100,250"}};
    int presses = 0;
    for (const PreviewCase &c : cases) {
        SCOPED_TRACE(c.name);
        fill(QStringLiteral("50"), c.basis);
        press(form->B_Visualiza);
        ++presses;
        EXPECT_EQ(previews, presses);
        EXPECT_EQ(logRowsAtOpen.size(), presses);
        // On the third press, for example, the query opens for the third time and finds 3 log
        // rows. A preparation run after the opening would show 2.
        EXPECT_EQ(logRowsAtOpen.back(), presses);
        EXPECT_EQ(shownLayout, QString::fromLatin1(c.layout));
        EXPECT_EQ(deviceType, report::Device::Screen);
        EXPECT_TRUE(relatorioOpenInPreview);
        EXPECT_FALSE(cursorInPreview);
        EXPECT_TRUE(device.find(QString::fromLatin1(c.weight)));
        EXPECT_TRUE(device.find(QStringLiteral("7001"))); // Picanha's labels, box ticked
        EXPECT_FALSE(form->Q_Relatorio.active());
        EXPECT_EQ(forms::F_Preview, nullptr);
    }
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(VisualizaImprimeTest, StockPriceTableValuesTheLinesAndNoRowsGiveABlankPage)
{
    fill(QStringLiteral("50"), 2);
    form->Ed_TabelaPreco->setText(QStringLiteral("10"));
    form->nSeq_TabelaPreco = 1; // table number 10 has key 1
    press(form->B_Visualiza);
    EXPECT_TRUE(device.find(QStringLiteral("29,90"))); // Alcatra in table 1
    EXPECT_TRUE(device.find(QStringLiteral("35,00"))); // Picanha

    // Inventory 52 exists but has no lines: it still reaches the preview with one page, where the
    // unknown 999 stops at a warning.
    fill(QStringLiteral("52"), 4);
    press(form->B_Visualiza);
    ASSERT_EQ(device.pageCount(), 1);
    EXPECT_TRUE(device.texts(0).empty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(VisualizaImprimeTest, ClearedBoxListsNoLabels)
{
    fill(QStringLiteral("50"), 4, false);
    press(form->B_Visualiza);
    EXPECT_TRUE(device.find(QStringLiteral("Picanha Bovina Resfriada")));
    EXPECT_FALSE(device.find(QStringLiteral("7001")));
    // The label statement never ran.
    EXPECT_FALSE(form->Q_Caixas.active());
    // Zero rows fetched tells a statement that never ran from one that ran and was closed again.
    EXPECT_EQ(form->Q_Caixas.rowsFetched(), 0);
}

TEST_F(VisualizaImprimeTest, ImprimeCancelledPrintsNothingAndPrintsWhenAccepted)
{
    fill(QStringLiteral("50"), 4);
    press(form->B_Imprime);
    EXPECT_EQ(printDialogs, 1);
    EXPECT_EQ(previews, 0);
    // The dialog comes before any page is produced, so cancelling costs no layout work. The stock
    // preparation has run by then, which is why one log row is expected below.
    EXPECT_EQ(form->Layouts->ppReport.pagesProduced(), 0);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(logRows(), 1);
    // After printing both queries stay open until the next request.
    EXPECT_TRUE(form->Q_Relatorio.active());

    // The second press starts with the report query still open from the first, so the handler has
    // to cope with that.
    printTo = testsupport::tempDir() + QStringLiteral("/impresso.pdf");
    press(form->B_Imprime);
    EXPECT_EQ(printDialogs, 2);
    EXPECT_TRUE(QFileInfo(printTo).size() > 0);
    EXPECT_EQ(form->Layouts->ppReport.printerSettings().jobName, QStringLiteral("Report"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(VisualizaImprimeTest, FailingPreviewIsReleasedAndClosesTheReportQuery)
{
    // Thrown while the preview is on screen, the error passes through the form's handler, which
    // must release the preview and close the query on the way out.
    inPreview = [](forms::TF_Preview &) { throw std::runtime_error("falha na visualização"); };
    fill(QStringLiteral("50"), 0);
    press(form->B_Visualiza);
    EXPECT_EQ(errors, QStringList({QStringLiteral("falha na visualização")}));
    EXPECT_FALSE(form->Q_Relatorio.active());
    EXPECT_EQ(forms::F_Preview, nullptr);
    // The click guard must be free again, or the next press would be ignored.
    EXPECT_FALSE(form->botaoClicado());

    // A database error before the preview: the hourglass goes and nothing is shown.
    fill(QStringLiteral("50"), 0);
    // Breaks the label statement in its first line, so the failure comes from the database before
    // a preview exists. The count below stays at 1, from the first press.
    form->Q_Caixas.sql().set(0, QStringLiteral("SELECT nada FROM tabela_inexistente"));
    press(form->B_Visualiza);
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(previews, 1);
}

// The batch mode: the same form and handler, the PDFFile device instead of the screen.
TEST_F(VisualizaImprimeTest, BatchWritesThePdfOrSaysWhy)
{
    // Basis and table are text, as the request carries them, so that parsing is tested too: "+2"
    // and "2e1" would pass a lenient number conversion.
    struct BatchCase
    {
        const char *name;
        const char *inventory;
        const char *basis;
        const char *table;
        bool written;
    };
    const BatchCase cases[] = {
        {"no value", "50", "4", "", true},
        {"company's default stock price table", "50", "2", "", true},
        {"stock price table by number", "50", "2", "20", true},
        {"unknown inventory", "999", "4", "", false},
        {"inventory not a number", "5x", "4", "", false},
        {"basis out of range", "50", "5", "", false},
        {"cancelled stock price table", "50", "2", "30", false},
        // The host's number rules: digits only.
        {"basis with a sign", "50", "+2", "", false},
        {"table with a sign", "50", "2", "+20", false},
        {"table in exponent form", "50", "2", "2e1", false},
    };
    for (const BatchCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = testsupport::tempDir() + QStringLiteral("/lote.pdf");
        // Removed first, so that the existence check below speaks for this case alone.
        QFile::remove(file);
        inventory_summary::BatchRequest request;
        request.pdfFile = file;
        request.inventory = QString::fromLatin1(c.inventory);
        request.basis = QString::fromLatin1(c.basis);
        request.table = QString::fromLatin1(c.table);
        request.labels = true;
        EXPECT_EQ(inventory_summary::runBatch(*form, request), c.written);
        EXPECT_EQ(QFileInfo::exists(file), c.written);
        // The outcome is also left in the process environment, and it has to agree with the return
        // value.
        EXPECT_EQ(qgetenv("SUMARIO_BATCH_STATUS"), c.written ? "ok" : "failed");
        EXPECT_FALSE(form->Q_Relatorio.active());
    }
    // Nobody is there to answer in batch mode, so neither a preview nor a print dialog may open.
    EXPECT_EQ(previews + printDialogs, 0);
}

} // namespace
} // namespace inventoryreport
