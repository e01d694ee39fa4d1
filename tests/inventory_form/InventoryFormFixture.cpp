/*
 * Prepares the database, the plug-in and the form that the inventory form tests run on, and acts
 * on them as a user would. Start-up goes from the database through the plug-in to the form, and
 * tear-down runs the other way, so nothing outlives what it uses. Scripts answer message boxes and
 * dialogs in place of a user and record them in lists for the tests to check.
 */
#include "InventoryFormFixture.h"

#include "TestSupport.h"
#include "db/DbTypes.h"
#include "forms/AppExceptions.h"
#include "forms/DataGrid.h"
#include "forms/QueryModel.h"
#include "forms/U_Preview.h"
#include "forms/controls/RadioGroup.h"
#include "hostdb/HostSchema.h"
#include "plugin/PluginLibrary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QRadioButton>
#include <QTest>
#include <sqlite3.h>

namespace inventoryform {

namespace {
QString days(int year, int month, int day, int hour = 0, int minute = 0)
{
    const double value =
        db::dateTimeToDays(QDateTime(QDate(year, month, day), QTime(hour, minute)));
    // Seventeen significant digits carry a double through text unchanged. A time needs them: 14:30
    // is the fraction 14.5/24 = 0.604166..., which has no short decimal form.
    return QString::number(value, 'g', 17);
}
} // namespace

HostFixture::HostFixture()
{
    hostdb::createSchema(m_db.handle(), QStringLiteral("segredo"));
    exec(QStringLiteral("INSERT INTO QUELA_MAT__ALMOXARIFADO VALUES (11, 'Câmara Fria Central', 1),"
                        " (12, 'Depósito Sul', 3), (13, 'Expedição', 4), (14, 'Congelados', 5)"));
    // Key and number differ, and key 2 is number 30 while key 3 is number 20, so mixing up the two
    // columns shows in a test.
    exec(QStringLiteral(
        "INSERT INTO QUELA_VEN__TABELA_PRECO VALUES (1, 10, 'Tabela Estoque Matriz', 0),"
        " (2, 30, 'Tabela Estoque 2023', 1), (3, 20, 'Tabela Atacado', 0)"));
    // Company 3 gets no row, company 4 an empty value and company 5 the cancelled table: three
    // ways to have no usable default.
    exec(QStringLiteral("INSERT INTO QUELA_VEN__PARAMETROS VALUES (1, 1), (4, NULL), (5, 2)"));
    exec(
        QStringLiteral("INSERT INTO QUELA_PCP__INVENTARIO VALUES"
                       " (7, %1, NULL, NULL, NULL, 2, 11), (8, %2, NULL, NULL, NULL, 1, 12),"
                       " (9, %3, NULL, NULL, NULL, 0, 13), (15, %4, NULL, NULL, NULL, 2, 14)")
            .arg(days(2024, 3, 1), days(2024, 3, 15, 14, 30), days(2024, 4, 2), days(2024, 2, 10)));
}

void InventoryFormTest::SetUp()
{
    host = std::make_unique<HostFixture>();
    plugin::startUp();
    plugin::DBSync(host->handle());
    // Read only after start-up, which creates the shared dialog.
    pesquisa = search::F_PesquisaGlobal5;
    ASSERT_NE(pesquisa, nullptr);
    forms::setMessageScript([this](const forms::MessageRequest &request) {
        messages.append(request);
        return QMessageBox::Ok;
    });
    forms::setExceptionHandler(
        [this](const std::exception_ptr &e) { errors.append(forms::exceptionText(e)); });
    answerSearch(-1);

    form.reset(forms::createForm<inventory_summary::TF_RSumarioInventarioFisico>());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Focus changes, and with them the exit handlers under test, need an active window.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

void InventoryFormTest::TearDown()
{
    // The form goes first because it works on the plug-in, and the host last because the plug-in
    // was given its database handle.
    form.reset();
    plugin::LibExit();
    plugin::unload();
    host.reset();
}

void InventoryFormTest::leaveTo(QWidget *control)
{
    control->setFocus(Qt::MouseFocusReason);
}

void InventoryFormTest::lookUpInventory(const QString &code)
{
    form->edtInventario->setFocus();
    form->edtInventario->clear();
    QTest::keyClicks(form->edtInventario, code);
    leaveTo(form->cbCaixas);
}

void InventoryFormTest::clickBasis(int index)
{
    // A radio button reacts only over its indicator and text, so the click lands near the left
    // edge instead of in the middle of a wide button.
    QRadioButton *button = form->RadioGroup1->button(index);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

void InventoryFormTest::answerSearch(int row)
{
    // The script outlives this call, so it holds its own copy of row.
    forms::setDialogScript([this, row](QDialog &dialog) -> std::optional<int> {
        // A request that passes its checks ends in the preview or the print dialog: closed.
        if (qobject_cast<forms::TF_Preview *>(&dialog) || qobject_cast<QPrintDialog *>(&dialog))
            return QDialog::Rejected;
        if (&dialog != pesquisa)
            return std::nullopt;
        SearchCall call;
        call.lines = pesquisa->Query.sql().lines();
        call.defaultField = pesquisa->ComboBox1->currentText();
        call.defaultOperator = pesquisa->ComboBox2->currentText();
        call.searchPanel = !pesquisa->Panel1->isHidden();
        searches.append(call);
        if (row < 0)
            return QDialog::Rejected;
        // The row has to be loaded before it can become current: row 1 needs two rows fetched.
        pesquisa->DataSource1->fetchTo(row + 1);
        pesquisa->DBGrid1->setCurrentIndex(pesquisa->DataSource1->index(row, 0));
        return QDialog::Accepted;
    });
}

} // namespace inventoryform
