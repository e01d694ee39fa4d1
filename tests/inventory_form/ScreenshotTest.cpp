/*
 * Runs the plug-in's own start-up against a temporary sample database, then drives one report form
 * with simulated clicks and keys and saves a PNG at three moments. Scripts answer message boxes
 * and dialogs, so the run needs no user. The form lives between startUp and LibExit.
 */
#include "TestSupport.h"
#include "forms/Dialogs.h"
#include "forms/controls/RadioGroup.h"
#include "hostdb/SampleData.h"
#include "plugin/PluginLibrary.h"
#include "reports/inventory_summary/U_RSumarioInventarioFisico.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Pictures of the report window and its inventory search on the sample database, written to
// the folder SUMARIO_SCREENSHOT_DIR names (docs/screenshots); skipped without it.
TEST(InventoryFormScreenshots, WritesTheWindowsOnTheSampleDatabase)
{
    const QString folder = qEnvironmentVariable("SUMARIO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "SUMARIO_SCREENSHOT_DIR not set";
    // save() does not create folders, so the path must exist before the first picture.
    QDir().mkpath(folder);
    const QString file = testsupport::tempDir() + QStringLiteral("/sample.db");
    // The password must stay the same text as SUMARIO_ROLE_PASSWORD below.
    hostdb::createSampleDatabase(file, QStringLiteral("segredo"), {});

    // The plug-in logs in by itself on the sample, as before the host's DBSync.
    qputenv("SUMARIO_DB_SERVER", file.toUtf8());
    qputenv("SUMARIO_ROLE_PASSWORD", "segredo");
    plugin::startUp();
    QStringList messages;
    // Each message is answered with OK and its text kept; the check near the end fails on any and
    // prints them.
    forms::setMessageScript([&](const forms::MessageRequest &request) {
        messages.append(request.text);
        return QMessageBox::Ok;
    });

    std::unique_ptr<inventory_summary::TF_RSumarioInventarioFisico> form(
        forms::createForm<inventory_summary::TF_RSumarioInventarioFisico>());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_TRUE(form->grab().save(folder + QStringLiteral("/inventory_form_initial.png")));

    // The script shows the dialog itself to grab it, then returns Rejected, so the inventory is
    // typed by hand further down.
    forms::setDialogScript([&](QDialog &dialog) -> std::optional<int> {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(50);
        EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/inventory_search.png")));
        dialog.hide();
        return QDialog::Rejected;
    });
    form->bPsqInventario->click();
    forms::setDialogScript({});
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    form->edtInventario->setFocus();
    QTest::keyClicks(form->edtInventario, QStringLiteral("1"));
    QRadioButton *tabela = form->RadioGroup1->button(2);
    // A radio button reacts only over its indicator and label, so the click goes near the left
    // edge, not the default centre: at height 20 it lands on (8, 10).
    QTest::mouseClick(tabela, Qt::LeftButton, {}, QPoint(8, tabela->height() / 2));
    form->cbCaixas->setChecked(true);
    form->edtInventario->setFocus();
    EXPECT_TRUE(form->grab().save(folder + QStringLiteral("/inventory_form_price_table.png")));

    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // The form is destroyed before the library it came from is ended.
    form.reset();
    plugin::LibExit();
    plugin::unload();
    qunsetenv("SUMARIO_DB_SERVER");
    qunsetenv("SUMARIO_ROLE_PASSWORD");
}

} // namespace
