#include "Devices.h"

#include "PagePainter.h"
#include "Report.h"
#include "ReportError.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <climits>

namespace report {

namespace {

bool showPrintDialog(QPrinter &printer, Report &report)
{
    QPrintDialog dialog(&printer);
    setUpPrintDialog(dialog, report);
    return dialog.exec() == QDialog::Accepted;
}

PrintDialogFunction &printDialog()
{
    static PrintDialogFunction function = showPrintDialog;
    return function;
}

QString expandFileName(QString fileName)
{
    fileName.replace(QStringLiteral("($MyDocuments)"),
                     QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    return QDir::fromNativeSeparators(fileName);
}

} // namespace

void setUpPrintDialog(QPrintDialog &dialog, const Report &report)
{
    dialog.setOption(QAbstractPrintDialog::PrintToFile, report.allowPrintToFile());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, report.isComplete() ? report.pagesProduced() : 9999);
}

void setPrintDialogFunction(PrintDialogFunction function)
{
    printDialog() = function ? std::move(function) : PrintDialogFunction(showPrintDialog);
}

QPageLayout pageLayout(const Report &report)
{
    const QPageSize size(report.paperSize(), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    return QPageLayout(size,
                       report.orientation() == Orientation::Landscape ? QPageLayout::Landscape
                                                                      : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void paintPages(Report &report, QPagedPaintDevice &device, QPainter &painter, int first, int last)
{
    if (!report.hasPage(first))
        return;
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    PagePainter pagePainter(report.document().fonts);
    for (int i = first; i <= last && report.hasPage(i); ++i) {
        if (i > first)
            device.newPage();
        pagePainter.paint(painter, report.page(i), dotsPerMm);
    }
}

bool printToPrinter(Report &report, PrintRun run)
{
    QPrinter printer(QPrinter::HighResolution);
    const PrinterSettings &settings = report.printerSettings();
    if (!settings.printerName.isEmpty())
        printer.setPrinterName(settings.printerName);
    printer.setDocName(settings.jobName);
    printer.setDuplex(settings.duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    if (settings.paperSource >= 0)
        printer.setPaperSource(QPrinter::PaperSource(settings.paperSource));
    // Full page: the display lists carry the margins, measured from the paper's corner.
    printer.setFullPage(true);
    const QPageLayout layout = pageLayout(report);
    printer.setPageSize(layout.pageSize());
    printer.setPageOrientation(layout.orientation());
    if (printer.outputFormat() == QPrinter::PdfFormat && report.allowPrintToFile() &&
        !report.defaultFileName().isEmpty()) {
        // No system printer: the file is the only place to print to.
        printer.setOutputFileName(expandFileName(report.defaultFileName()));
    }
    if (report.showPrintDialog() && !printDialog()(printer, report))
        return false;

    if (run == PrintRun::Fresh)
        report.regenerate();
    int first = 0;
    int last = INT_MAX;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = printer.toPage() > 0 ? printer.toPage() - 1 : INT_MAX;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        const QString where =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        throw ReportError(where.isEmpty()
                              ? QStringLiteral("Nenhuma impressora disponível.")
                              : QStringLiteral("Não foi possível imprimir em %1.").arg(where));
    }
    // Printers that cannot make copies themselves (a PDF file) get each copy painted.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0)
            printer.newPage();
        paintPages(report, printer, painter, first, last);
    }
    painter.end();
    return true;
}

void writePdf(Report &report, const QString &fileName, PrintRun run)
{
    if (fileName.isEmpty())
        throw ReportError(QStringLiteral("Não foi informado o arquivo PDF do relatório."));
    if (run == PrintRun::Fresh)
        report.regenerate();
    // Produce the first page before touching the file, so a failing run leaves the old file.
    report.hasPage(0);

    QPdfWriter writer(fileName);
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
    writer.setResolution(1200);
    writer.setTitle(report.printerSettings().jobName);
    writer.setPageLayout(pageLayout(report));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(fileName));
    try {
        paintPages(report, writer, painter, 0, INT_MAX);
    } catch (...) {
        painter.end();
        QFile::remove(fileName);
        throw;
    }
    painter.end();
}

} // namespace report
