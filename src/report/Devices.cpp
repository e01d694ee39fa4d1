#include "Devices.h"

#include "PagePainter.h"
#include "PdfDevice.h"
#include "PdfProgressDialog.h"
#include "Report.h"
#include "ReportError.h"
#include "base/LanguageDispatch.h"
#include "base/Platform.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QStandardPaths>
#include <algorithm>
#include <climits>
#include <cmath>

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

// The progress window, where there is a window system and the report wants it.
std::unique_ptr<PdfProgressDialog> progressWindow(const Report &report, int first = 0,
                                                  int last = INT_MAX, int copies = 1)
{
    if (!report.showCancelDialog() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    return std::make_unique<PdfProgressDialog>(report, first, last, copies);
}

QString expandFileName(const QString &fileName)
{
    return base::platform::expandDocumentsFolder(
        fileName, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

constexpr double kPointsPerMm = 72.0 / 25.4;

QString cannotWrite(const QString &fileName)
{
    return base::translated({QStringLiteral("Não foi possível gravar o arquivo %1."),
                             QStringLiteral("No fue posible grabar el archivo %1."),
                             QStringLiteral("The file %1 could not be written.")})
        .arg(fileName);
}

// Qt's PDF engine sizes its pages in whole points, so the report's paper (841.50 x 595.50 pt for
// its A4) would be up to half a point off at the bottom and the right. The content is painted
// shifted so that it keeps its place from the top edge, and the file gets the exact page size
// once it is written. Only the Qt reference path needs this; the PDF device writes the exact
// size itself.
class ExactPdfPage
{
public:
    ExactPdfPage(const Report &report, const QPageLayout &layout)
        : m_written(layout.fullRectPoints().size()), m_exact(report.pageSize() * kPointsPerMm),
          m_applies(std::abs(m_exact.width() - m_written.width()) < 1 &&
                    std::abs(m_exact.height() - m_written.height()) < 1)
    {}

    void shiftContent(QPainter &painter, const QPaintDevice &device) const
    {
        if (!m_applies)
            return;
        const double pointsUp = m_exact.height() - m_written.height();
        painter.translate(0, -pointsUp * device.logicalDpiY() / 72.0);
    }

    // Rewrites each page's media box in place, with numbers of the same width, so every offset
    // in the file stays valid.
    void setPageSize(const QString &fileName) const
    {
        const QByteArray written = mediaBox(m_written.width(), m_written.height(), 6);
        QByteArray exact;
        for (int decimals = 0; decimals <= 9 && exact.size() != written.size(); ++decimals)
            exact = mediaBox(m_exact.width(), m_exact.height(), decimals);
        if (!m_applies || exact.size() != written.size())
            return;
        QFile file(fileName);
        uchar *data = file.open(QIODevice::ReadWrite) ? file.map(0, file.size()) : nullptr;
        if (!data)
            throw ReportError(cannotWrite(fileName));
        const QByteArrayView content(data, file.size());
        for (qsizetype at = content.indexOf(written); at >= 0;
             at = content.indexOf(written, at + written.size()))
            std::copy(exact.cbegin(), exact.cend(), data + at);
        file.unmap(data);
    }

private:
    static QByteArray mediaBox(double width, double height, int decimals)
    {
        return "/MediaBox [0 0 " + QByteArray::number(width, 'f', decimals) + ' ' +
               QByteArray::number(height, 'f', decimals) + ']';
    }

    QSizeF m_written;
    QSizeF m_exact;
    bool m_applies;
};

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
    // The report's own paper, never the nearest standard size.
    const QPageSize size(report.paperSize(), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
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
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        PdfDevice device(report);
        device.setPageRange(first, last);
        device.setCopies(printer.copyCount());
        const auto window = progressWindow(report, first, last, printer.copyCount());
        if (window)
            device.setProgress(window->progress());
        device.write(printer.outputFileName());
        return true;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        const QString where =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        throw ReportError(
            where.isEmpty() ? base::translated({QStringLiteral("Nenhuma impressora disponível."),
                                                QStringLiteral("Ninguna impresora disponible."),
                                                QStringLiteral("No printer available.")})
                            : base::translated({QStringLiteral("Não foi possível imprimir em %1."),
                                                QStringLiteral("No fue posible imprimir en %1."),
                                                QStringLiteral("Could not print to %1.")})
                                  .arg(where));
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

bool writePdf(Report &report, const QString &fileName, PrintRun run,
              const std::function<bool(int pagesWritten)> &progress)
{
    if (fileName.isEmpty())
        throw ReportError(
            base::translated({QStringLiteral("Não foi informado o arquivo PDF do relatório."),
                              QStringLiteral("No se informó el archivo PDF del informe."),
                              QStringLiteral("No PDF file was given for the report.")}));
    PdfDevice device(report);
    device.setProgress(progress);
    if (run == PrintRun::Cached)
        return device.write(fileName);
    // A run of its own: pages go as soon as they are written, and the report is left to run
    // again for whatever comes next.
    report.regenerate();
    const auto dropPages = qScopeGuard([&report] { report.regenerate(); });
    device.setReleaseWrittenPages(true);
    return device.write(fileName);
}

bool writePdfFromWindow(Report &report, const QString &fileName, PrintRun run)
{
    const auto window = progressWindow(report);
    return writePdf(report, fileName, run, window ? window->progress() : PdfProgress());
}

void writePdfThroughQt(Report &report, const QString &fileName, PrintRun run)
{
    if (fileName.isEmpty())
        throw ReportError(
            base::translated({QStringLiteral("Não foi informado o arquivo PDF do relatório."),
                              QStringLiteral("No se informó el archivo PDF del informe."),
                              QStringLiteral("No PDF file was given for the report.")}));
    if (run == PrintRun::Fresh)
        report.regenerate();
    // Produce the first page before touching the file, so a failing run leaves the old file.
    report.hasPage(0);

    QPdfWriter writer(fileName);
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
    writer.setResolution(1200);
    writer.setTitle(report.printerSettings().jobName);
    writer.setPageLayout(pageLayout(report));
    const ExactPdfPage exactPage(report, writer.pageLayout());
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(cannotWrite(fileName));
    try {
        exactPage.shiftContent(painter, writer);
        paintPages(report, writer, painter, 0, INT_MAX);
    } catch (...) {
        painter.end();
        QFile::remove(fileName);
        throw;
    }
    painter.end();
    exactPage.setPageSize(fileName);
}

} // namespace report
