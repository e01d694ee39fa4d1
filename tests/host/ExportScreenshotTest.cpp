/*
 * Draws two documentation images and checks that both were saved. The test lets the host's batch
 * mode export a workbook, reads it back and paints its first rows in a table widget dressed as a
 * spreadsheet. It then attaches to the same database inside the test process and opens the export
 * dialog through its form, where a dialog script types a path and grabs the window. The batch run
 * has ended before the test opens the file, so the two never hold the database at once.
 */
#include "HostProcess.h"
#include "RawDb.h"
#include "TestSupport.h"
#include "WorkbookReader.h"

#include "db/Database.h"
#include "db/Query.h"
#include "forms/C_Print_Form5.h"
#include "forms/Dialogs.h"
#include "forms/U_RelatorioExportar.h"
#include "report/Report.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

namespace {

using namespace hostprocess;

// A cell as a spreadsheet shows it in its number format.
QString shown(const testsupport::ReadCell &cell)
{
    // The cell's number format decides whether the time appears: a format containing an h gives
    // 01/03/2024 14:05:00, one without it gives 01/03/2024.
    if (cell.type == u"datetime") {
        const QDateTime value = QDateTime::fromString(cell.value.toString(), Qt::ISODate);
        return value.toString(cell.format.contains(u'h') ? QStringLiteral("dd/MM/yyyy hh:mm:ss")
                                                         : QStringLiteral("dd/MM/yyyy"));
    }
    // Ten significant digits hide binary rounding, so 0.30000000000000004 reads 0.3.
    if (cell.type == u"float")
        return QString::number(cell.value.toDouble(), 'g', 10);
    return cell.value.toString();
}

// The first rows of a sheet drawn as a spreadsheet application shows them: column letters,
// row numbers, default column widths, numbers to the right, and the sheet tabs below.
QImage sheetImage(const std::vector<testsupport::ReadSheet> &sheets, int rows)
{
    // Only the first sheet is drawn, the others appear as tabs. Its first row fixes the number of
    // columns: longer rows are cut there and shorter ones leave blank cells. A workbook without
    // sheets or rows throws from at().
    const auto &cells = sheets.at(0).rows;
    const int shownRows = std::min<int>(rows, int(cells.size()));
    const int columns = int(cells.at(0).size());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *table = new QTableWidget(shownRows, columns, &window);
    QStringList letters;
    // Column 25 is Z; column 26 gives 26 / 26 - 1 = 0 and 26 % 26 = 0, so AA, and 27 gives AB. Two
    // letters last up to column 701, ZZ.
    for (int c = 0; c < columns; ++c)
        letters << (c < 26 ? QString(QChar(u'A' + c))
                           : QString(QChar(u'A' + c / 26 - 1)) + QChar(u'A' + c % 26));
    table->setHorizontalHeaderLabels(letters);
    table->horizontalHeader()->setDefaultSectionSize(64); // 8.43 characters
    table->verticalHeader()->setDefaultSectionSize(20);
    for (int r = 0; r < shownRows; ++r) {
        for (int c = 0; c < columns && c < int(cells[size_t(r)].size()); ++c) {
            const testsupport::ReadCell &cell = cells[size_t(r)][size_t(c)];
            auto *item = new QTableWidgetItem(shown(cell));
            const bool number =
                cell.type == u"int" || cell.type == u"float" || cell.type == u"datetime";
            item->setTextAlignment(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
            table->setItem(r, c, item);
        }
    }
    layout->addWidget(table);
    auto *tabs = new QTabBar(&window);
    for (const testsupport::ReadSheet &sheet : sheets)
        tabs->addTab(sheet.name);
    tabs->setShape(QTabBar::RoundedSouth);
    layout->addWidget(tabs, 0, Qt::AlignLeft);
    // Every column at its default width, cut at the cell's edge as spreadsheets cut texts.
    table->setTextElideMode(Qt::ElideNone);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The window is sized from the same 64 and 20 pixels as the sections above, because with the
    // scroll bars off whatever does not fit would be missing from the image.
    window.resize(table->verticalHeader()->sizeHint().width() + 64 * columns + 2,
                  table->horizontalHeader()->sizeHint().height() + 20 * shownRows + 2 +
                      tabs->sizeHint().height());
    window.show();
    return window.grab().toImage();
}

// For the documentation, only when SUMARIO_SCREENSHOT_DIR names the folder: the export dialog
// with a path typed, and the first rows of the summary the batch mode exports.
TEST(ExportScreenshots, theExportDialogAndTheExportedSummary)
{
    const QString folder = qEnvironmentVariable("SUMARIO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "SUMARIO_SCREENSHOT_DIR names the folder of the screenshots";
    const QString host = sampleDatabase();
    const QString xlsx = testsupport::tempDir() + QStringLiteral("/sumario-inventario-1.xlsx");
    const ProcessResult run =
        runProcess(hostPath(), {"--db", host, "--xlsx", xlsx, "--inventory", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QImage sheet = sheetImage(testsupport::readWorkbook(xlsx), 16);
    EXPECT_TRUE(sheet.save(folder + QStringLiteral("/export_summary_sheet.png")));

    // Declared before the database that borrows its handle, so it is destroyed after it.
    RawDb file(host);
    db::Database database{QStringLiteral("Data_Base"), db::BackendKind::Sqlite};
    database.attach(file.handle());
    db::Query query;
    query.sql().setText(QStringLiteral("select 1 N"));
    query.open();
    report::Report relatorio;
    bool shot = false;
    // The script answers only for the export dialog and returns no value for other dialogs. It
    // runs while exportar_relatorio is under way, so the picture is taken before that call
    // returns.
    forms::setDialogScript([&](QDialog &d) -> std::optional<int> {
        auto *dialog = qobject_cast<forms::TF_RelatorioExportar *>(&d);
        if (!dialog)
            return std::nullopt;
        dialog->show();
        QApplication::setActiveWindow(dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        QTest::keyClicks(dialog->caminho,
                         QStringLiteral("/home/gerente/relatorios/sumario-inventario-1.xlsx"));
        // Stays false if the dialog never came up or the image could not be saved, which the check
        // after the call reports.
        shot = dialog->grab().save(folder + QStringLiteral("/export_dialog.png"));
        return 0;
    });
    const std::unique_ptr<forms::TF_Print_Form5> form(forms::createForm<forms::TF_Print_Form5>());
    form->exportar_relatorio(query, relatorio, 0);
    // The script holds references to this test's locals, so it must be gone before they are.
    forms::setDialogScript({});
    EXPECT_TRUE(shot);
    query.close();
    database.close();
}

} // namespace
