#pragma once

#include <QPageLayout>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrintDialog;
class QPrinter;

namespace report {

class Report;

// Fresh runs the report again (its before-print handlers too); Cached prints the pages already
// produced (as a preview shows them) and produces only those still missing.
enum class PrintRun { Fresh, Cached };

// The print dialog: it may change the printer, the page range and the copies, and returns
// whether to print. Replaceable so that tests and headless runs can script it; an empty
// function restores the real QPrintDialog.
using PrintDialogFunction = std::function<bool(QPrinter &printer, Report &report)>;
void setPrintDialogFunction(PrintDialogFunction function);

// The print dialog's options for a report: print to file as the report allows, a page range
// within the pages produced.
void setUpPrintDialog(QPrintDialog &dialog, const Report &report);

// Prints on the report's printer, after the print dialog when the report asks for it.
// Returns false when the dialog was cancelled: then nothing is produced or printed.
bool printToPrinter(Report &report, PrintRun run);

// Writes the report to a PDF file through the PDF device, replacing it; no dialog. A failed or
// cancelled run leaves the previous file. Returns false when `progress` cancelled it.
bool writePdf(Report &report, const QString &fileName, PrintRun run,
              const std::function<bool(int pagesWritten)> &progress = {});

// writePdf with the progress window when the report asks for it (showCancelDialog()); a
// cancel leaves no file, says nothing and returns false.
bool writePdfFromWindow(Report &report, const QString &fileName, PrintRun run);

// The same file painted through Qt's PDF engine: the reference that tests and the benchmark
// compare the PDF device with.
void writePdfThroughQt(Report &report, const QString &fileName, PrintRun run);

// Paints pages first..last (0-based, stopping after the report's last page) onto a paged
// device whose painter is active, a new device page for each.
void paintPages(Report &report, QPagedPaintDevice &device, QPainter &painter, int first, int last);

// The report's paper and orientation, without margins: the display lists carry them.
QPageLayout pageLayout(const Report &report);

} // namespace report
