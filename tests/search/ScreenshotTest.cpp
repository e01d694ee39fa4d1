/*
 * Opens three search dialogs one after another on a freshly made sample database, brings each into
 * a telling state and saves a picture of it. Each round first arms a dialog script through
 * `shoot`, then calls that dialog's Open(), which runs the script. Errors are gathered throughout
 * and checked once at the end, before the handlers are removed and the plug-in is shut down.
 */
#include "RawDb.h"
#include "TestSupport.h"
#include "forms/AppExceptions.h"
#include "forms/DataGrid.h"
#include "forms/Dialogs.h"
#include "forms/GridRowModel.h"
#include "hostdb/SampleData.h"
#include "plugin/PluginLibrary.h"
#include "search/U_PesquisaGlobal.h"
#include "search/U_PesquisaGlobal2.h"
#include "search/U_PesquisaGlobal5Report.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The quoted aliases become the column names of the result, so sorting by "Descrição" below uses
// the alias, while the added WHERE names the underlying DESCRICAO.
const QString kProducts = QStringLiteral(
    "SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM quela_ven.produto");

// Pictures of the three search dialogs on the sample database, written to the folder
// SUMARIO_SCREENSHOT_DIR names (docs/screenshots); skipped without it.
TEST(SearchScreenshots, WritesTheDialogsOnTheSampleDatabase)
{
    const QString folder = qEnvironmentVariable("SUMARIO_SCREENSHOT_DIR");
    // Skipping comes before the plug-in starts, so this early exit leaves nothing to shut down.
    if (folder.isEmpty())
        GTEST_SKIP() << "SUMARIO_SCREENSHOT_DIR not set";
    QDir().mkpath(folder);
    const QString path = testsupport::tempDir() + QStringLiteral("/sample.db");
    hostdb::createSampleDatabase(path, QStringLiteral("segredo"), {40, 100, 1});
    std::optional<RawDb> sample(std::in_place, path);
    plugin::startUp();
    plugin::DBSync(sample->handle());
    QStringList errors;
    forms::setExceptionHandler(
        [&](const std::exception_ptr &e) { errors.append(forms::exceptionText(e)); });

    const auto shoot = [&](const QString &file, const std::function<void(QDialog &)> &user) {
        forms::setDialogScript([&, file](QDialog &dialog) -> std::optional<int> {
            dialog.show();
            // Grabbing too early could catch a half-painted window, so the script waits for
            // exposure and gives the event loop 50 ms both before and after the steps.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            QTest::qWait(50);
            user(dialog);
            QTest::qWait(50);
            EXPECT_TRUE(dialog.grab().save(folder + u'/' + file));
            dialog.hide();
            // Ends each dialog as cancelled, because only the picture matters and the results of
            // Open() are ignored.
            return QDialog::Rejected;
        });
    };

    search::TF_PesquisaGlobal *first = search::F_PesquisaGlobal;
    first->Query.sql().setText(kProducts +
                               QStringLiteral(" WHERE UPPER(DESCRICAO) LIKE :WordSearch"));
    first->WordSearch = true;
    shoot(QStringLiteral("search_caller_prepared.png"), [&](QDialog &) {
        first->Word_Search->setText(QStringLiteral("bov"));
        QTest::keyClick(first->Word_Search, Qt::Key_Return);
        search::OrdenaPorColuna(*first->DBGrid1, QStringLiteral("Descrição"));
    });
    first->Open();

    shoot(QStringLiteral("search_word.png"), [&](QDialog &) {
        search::F_PesquisaGlobal2->Word_Search->setText(QStringLiteral("su"));
        QTest::keyClick(search::F_PesquisaGlobal2->Word_Search, Qt::Key_Return);
    });
    search::F_PesquisaGlobal2->Open(kProducts, {1, 2, 1, search::pgWordSearch});

    search::TF_PesquisaGlobal5Report *multi = search::F_PesquisaGlobal5Report;
    // SEL starts at 0 for every row and holds the tick. ATIVO turns cancelado round: 0 gives 1,
    // and any other value, null included, gives 0.
    multi->parametrosPesquisa.Sql = QStringLiteral(
        "SELECT 0 SEL, Numero_Tabela \"Número\", descricao \"Descrição\", "
        "CASE WHEN cancelado = 0 THEN 1 ELSE 0 END ATIVO FROM quela_ven.tabela_preco "
        "ORDER BY Numero_Tabela");
    multi->parametrosPesquisa.utilizaMultiplasSelecao = true;
    shoot(QStringLiteral("search_multi_select.png"), [&](QDialog &) {
        multi->chkInativos->click(); // the cancelled table shows, in red
        // Column 0 is SEL, so these writes tick rows 0 and 2, counted in the list as it stands
        // after the click above. The current cell then goes to row 1, which is not ticked.
        multi->cxGrid1DBTableView1->setValue(0, 0, qlonglong(1));
        multi->cxGrid1DBTableView1->setValue(2, 0, qlonglong(1));
        multi->cxGrid1->setCurrentIndex(multi->cxGrid1DBTableView1->index(1, 1));
    });
    multi->Open();

    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // The exception handler refers to the local `errors`, so it must be removed before this
    // function ends. The plug-in is shut down while `sample` still exists, because it was given
    // that database's handle.
    forms::setDialogScript({});
    forms::setExceptionHandler({});
    plugin::LibExit();
    plugin::unload();
}

} // namespace
