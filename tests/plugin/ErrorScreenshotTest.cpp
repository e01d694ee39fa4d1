/*
 * Produces three pictures of the error handling by driving the report window against the sample
 * database. A dialog script stands in for the modal loop: it shows each window, saves its picture
 * and answers at once. The listing's report page is painted straight into an image. Nothing runs
 * unless an environment variable names the folder, so an ordinary test run passes it by.
 */
#include "PluginFixture.h"
#include "TestSupport.h"
#include "forms/Dialogs.h"
#include "hostdb/SampleData.h"
#include "plugin/PluginLibrary.h"
#include "report/PagePainter.h"
#include "reports/inventory_summary/U_RSumarioInventarioFisico.h"
#include "session/errors/U_Erro.h"
#include "session/errors/U_ProcessarContabilizacaoInconsistencia.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The error window with a translated message, the inconsistency listing and its printed page,
// from Visualiza on the sample's inventories 7 and 6, written to the folder
// SUMARIO_SCREENSHOT_DIR names (docs/screenshots); skipped without it.
TEST(ErrorScreenshots, WritesTheMessageTheListingAndItsPage)
{
    const QString folder = qEnvironmentVariable("SUMARIO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "SUMARIO_SCREENSHOT_DIR not set";
    QDir().mkpath(folder);
    const QString file = testsupport::tempDir() + QStringLiteral("/sample.db");
    hostdb::createSampleDatabase(file, QStringLiteral("segredo"), {});
    RawDb host(file);
    plugintest::StartedPlugin started(file, QStringLiteral("segredo"));
    plugintest::DialogRecorder recorder;
    // Has to come before the clicks: it attaches the host's database and installs the translator
    // whose windows are pictured.
    plugin::DBSync(host.handle());

    QStringList saved;
    forms::setDialogScript([&](QDialog &dialog) -> std::optional<int> {
        // The script runs in place of the modal loop, so it must show the window itself and wait
        // until it is exposed before grabbing it.
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(100);
        if (&dialog == errors::F_Erro) {
            EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/error_message.png")));
            saved.append(QStringLiteral("message"));
        } else if (auto *listing =
                       qobject_cast<errors::TF_ProcessarContabilizacaoInconsistencia *>(&dialog)) {
            EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/inconsistency_listing.png")));
            report::Report &page = listing->Relatorio;
            // 110 dots to the inch over 25.4 mm is about 4.33 dots per mm; an A4 page of 210 by
            // 297 mm would come out at 909 by 1286 dots.
            const double dotsPerMm = 110 / 25.4;
            QImage image((page.pageSize() * dotsPerMm).toSize(), QImage::Format_RGB32);
            // A new QImage holds undefined pixels, so the paper is filled in before painting.
            image.fill(Qt::white);
            {
                // The painter lives in its own block so that it has finished with the image before
                // the image is saved.
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::TextAntialiasing);
                const report::Page &first = page.page(0);
                report::PagePainter(page.document().fonts).paint(painter, first, dotsPerMm);
            }
            EXPECT_TRUE(image.save(folder + QStringLiteral("/inconsistency_report.png")));
            saved.append(QStringLiteral("listing"));
        }
        dialog.hide();
        return QDialog::Accepted;
    });

    plugin::Ex_F_RSumarioInventarioFisico(false);
    inventory_summary::TF_RSumarioInventarioFisico *form =
        inventory_summary::F_RSumarioInventarioFisico;
    ASSERT_NE(form, nullptr);
    // Inventory 7 leads to the message and 6 to the listing.
    for (const char *inventory : {"7", "6"}) {
        form->edtInventario->setText(QString::fromLatin1(inventory));
        form->B_Visualiza->click();
    }
    form->close();
    // The exact list also catches a window that did not come up, came twice or came in the wrong
    // order.
    EXPECT_EQ(saved, (QStringList{"message", "listing"}));
}

} // namespace
