// Fault injection at every database step: each report request runs once for every N, the Nth
// prepare, execute, fetch or close failing, until the request completes without reaching N.
// After every failure the error has been reported once, the form takes the next click, the
// hourglass is gone, the report query is closed, no statement runs on the host's connection,
// the connection answers, and an output file that was there is as it was.
#include "InventoryReportFixture.h"
#include "RawDb.h"
#include "TestSupport.h"

#include "db/FaultPlan.h"
#include "forms/AppExceptions.h"
#include "forms/Dialogs.h"
#include "forms/U_Preview.h"
#include "forms/controls/RadioGroup.h"
#include "plugin/PluginLibrary.h"
#include "report/PageViewer.h"
#include "reports/inventory_summary/BatchSummary.h"
#include "reports/inventory_summary/U_RSumarioInventarioFisico.h"
#include "search/U_PesquisaGlobal5.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <functional>
#include <optional>

using inventory_summary::F_RSumarioInventarioFisico;
using inventory_summary::TF_RSumarioInventarioFisico;

namespace inventoryreport {
namespace {

const QByteArray kPrevious = "the previous output";

// The plug-in started on the host's connection as the host starts it, with its report window.
class FaultSweep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.emplace(newReportFixtureFile());
        plugin::startUp();
        plugin::DBSync(host->handle());
        forms::setMessageScript([this](const forms::MessageRequest &request) {
            reported.append(request.text);
            return QMessageBox::Ok;
        });
        forms::setExceptionHandler(
            [this](const std::exception_ptr &e) { reported.append(forms::exceptionText(e)); });
        forms::setDialogScript([this](QDialog &dialog) -> std::optional<int> {
            if (auto *preview = qobject_cast<forms::TF_Preview *>(&dialog)) {
                // The first page, as the window produces it when it opens.
                preview->NumEdit1Enter(preview);
                if (toLastPage)
                    preview->ppViewer1->lastPage();
                return 0;
            }
            if (auto *print = qobject_cast<QPrintDialog *>(&dialog)) {
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(output);
                return QDialog::Accepted;
            }
            if (auto *search = qobject_cast<search::TF_PesquisaGlobal5 *>(&dialog)) {
                search->Word_Search->setText(QStringLiteral("5"));
                search->B_Localiza->click();
                return QDialog::Accepted;
            }
            return std::nullopt;
        });
        plugin::Ex_F_RSumarioInventarioFisico(false);
        form = F_RSumarioInventarioFisico;
        ASSERT_NE(form, nullptr);
        output = testsupport::tempDir() + QStringLiteral("/saida.pdf");
    }

    void TearDown() override
    {
        plugin::LibExit();
        plugin::unload();
        host.reset();
    }

    void fill(int basis)
    {
        form->edtInventario->setText(QStringLiteral("54"));
        form->RadioGroup1->setItemIndex(basis);
        form->cbCaixas->setChecked(true);
    }

    // Statements of the host's connection stepped and not finished, once the queries a request
    // may leave open on purpose (the form's look-up and label rows) are closed.
    int runningStatements()
    {
        form->Q_Inventario.close();
        form->Q_Caixas.close();
        int running = 0;
        for (sqlite3_stmt *s = sqlite3_next_stmt(host->handle(), nullptr); s;
             s = sqlite3_next_stmt(host->handle(), s))
            running += sqlite3_stmt_busy(s) ? 1 : 0;
        return running;
    }

    QByteArray outputContent()
    {
        QFile file(output);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Runs the request once for every N; the number of failure points it had.
    int sweep(const char *name, const std::function<bool()> &request, bool writesOutput)
    {
        int points = 0;
        for (long n = 1;; ++n) {
            SCOPED_TRACE(std::string(name) + ", failing step " + std::to_string(n));
            reported.clear();
            form->Q_Relatorio.close(); // as the next request closes what Imprime left open
            if (writesOutput) {
                QFile file(output);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(kPrevious);
            }
            bool completed = false;
            bool fired = false;
            {
                db::FaultPlan plan(n);
                completed = request();
                fired = plan.fired();
            }
            if (!fired) {
                EXPECT_TRUE(completed);
                EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
                std::printf("fault injection: %s, %d failure points\n", name, points);
                return points;
            }
            ++points;
            EXPECT_FALSE(completed);
            // The batch writes its reason to standard error instead.
            if (!batch) {
                EXPECT_EQ(reported.size(), 1) << reported.join(u'\n').toStdString();
            }
            EXPECT_FALSE(form->botaoClicado());
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            EXPECT_FALSE(form->Q_Relatorio.active());
            EXPECT_FALSE(search::F_PesquisaGlobal5->Query.active());
            EXPECT_EQ(runningStatements(), 0);
            EXPECT_EQ(host->value(QStringLiteral("SELECT count(*) FROM sqlite_schema")).toInt() > 0,
                      true);
            if (writesOutput) {
                EXPECT_EQ(outputContent(), kPrevious);
            }
            if (n > 5000) {
                ADD_FAILURE() << "the request never completes";
                return points;
            }
        }
    }

    std::optional<RawDb> host;
    TF_RSumarioInventarioFisico *form = nullptr;
    QStringList reported;
    QString output;
    bool toLastPage = false;
    bool batch = false;
};

TEST_F(FaultSweep, EveryDatabaseStepOfEveryRequestFailsCleanly)
{
    const auto press = [this](QToolButton *button) {
        return [this, button] {
            button->click();
            return reported.isEmpty();
        };
    };
    int points = 0;
    fill(0);
    points += sweep("Visualiza to the first page", press(form->B_Visualiza), false);
    toLastPage = true;
    points += sweep("Visualiza to the last page", press(form->B_Visualiza), false);
    toLastPage = false;
    points += sweep("Imprime to the print dialog", press(form->B_Imprime), true);
    batch = true;
    inventory_summary::BatchRequest request;
    request.pdfFile = output;
    request.inventory = QStringLiteral("54");
    request.basis = QStringLiteral("0");
    request.labels = true;
    points += sweep(
        "the batch PDF", [&] { return inventory_summary::runBatch(*form, request); }, true);
    batch = false;
    points += sweep("the search dialog's open and search", press(form->bPsqInventario), false);
    std::printf("fault injection: %d failure points covered in all\n", points);
    RecordProperty("failure_points", points);
    EXPECT_GT(points, 0);
}

} // namespace
} // namespace inventoryreport
