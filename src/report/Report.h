#pragma once

#include "Band.h"
#include "DisplayList.h"
#include "Render.h"

#include <QObject>
#include <QSizeF>
#include <functional>
#include <memory>
#include <vector>

namespace report {

class Generator;
class Pipeline;

enum class Orientation { Portrait, Landscape };

// What a report without rows prints: one blank page, or its bands as usual (headers, footers
// and a summary of zero totals).
enum class NoDataBehaviour { BlankPage, PrintBands };

struct Margins
{
    double top = 6.35;
    double bottom = 6.35;
    double left = 6.35;
    double right = 6.35;
};

struct PrinterSettings
{
    QString printerName;  // empty: the default printer
    int paperSource = -1; // a QPrinter::PaperSource; -1: the printer's default
    bool duplex = false;
    QString jobName = QStringLiteral("Report");
};

// Where print() sends a report: the devices "Screen", "Printer" and "PDFFile".
enum class Device { Screen, Printer, PDFFile };

// A banded report: page and output settings, its pipeline and bands, and its pages.
//
// Pages are produced as display lists on demand and cached: page(0) produces the first page
// without the rest, so a preview opens at once; pageCount() produces them all. Totals print in
// the summary band, after the last row, and so are always complete. A report that prints the
// page count produces all pages before handing out the first.
//
// Device types by name: "Screen" (pages for an attached PageViewer), "Printer" (QPrinter, after
// the print dialog when showPrintDialog() is on) and "PDFFile" (the output file, no dialog).
class Report : public QObject
{
    Q_OBJECT

public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    // Paper in its portrait measures (A4: 210.079 x 296.863 mm); the orientation turns it.
    QSizeF paperSize() const { return m_paperSize; }
    void setPaperSize(const QSizeF &portraitMm) { m_paperSize = portraitMm; }
    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation) { m_orientation = orientation; }
    QSizeF pageSize() const; // as the paper lies
    const Margins &margins() const { return m_margins; }
    void setMargins(const Margins &margins) { m_margins = margins; }
    double printableWidth() const { return pageSize().width() - m_margins.left - m_margins.right; }

    PrinterSettings &printerSettings() { return m_printer; }
    Device deviceType() const { return m_deviceType; }
    void setDeviceType(Device deviceType) { m_deviceType = deviceType; }
    const QString &outputFileName() const { return m_outputFileName; }
    void setOutputFileName(const QString &fileName) { m_outputFileName = fileName; }
    bool showPrintDialog() const { return m_showPrintDialog; }
    void setShowPrintDialog(bool on) { m_showPrintDialog = on; }
    // Long output to a PDF file shows its progress with a Cancel button; batch runs switch it off.
    bool showCancelDialog() const { return m_showCancelDialog; }
    void setShowCancelDialog(bool on) { m_showCancelDialog = on; }
    bool allowPrintToFile() const { return m_allowPrintToFile; }
    void setAllowPrintToFile(bool on) { m_allowPrintToFile = on; }
    // The file the print dialog proposes when printing to a file; "($MyDocuments)" stands for
    // the user's documents folder.
    const QString &defaultFileName() const { return m_defaultFileName; }
    void setDefaultFileName(const QString &fileName) { m_defaultFileName = fileName; }
    NoDataBehaviour noDataBehaviour() const { return m_noData; }
    void setNoDataBehaviour(NoDataBehaviour behaviour) { m_noData = behaviour; }

    Pipeline *pipeline() const { return m_pipeline; }
    void setPipeline(Pipeline *pipeline) { m_pipeline = pipeline; }
    Band &pageHeader() { return m_pageHeader; }
    Band &detail() { return m_detail; }
    Band &summary() { return m_summary; }
    Band &pageFooter() { return m_pageFooter; }
    // Groups nest in the order they are added, the first outermost.
    Group &addGroup(const QString &breakField);
    const std::vector<std::unique_ptr<Group>> &groups() const { return m_groups; }

    // Runs at the start of every run, before the first band.
    std::function<void(Report &)> beforePrint;
    // Told of each number printed as the overflow mark (see TextElement).
    OverflowHandler onOverflow;

    // Runs the report to its device (see deviceType()); always a fresh run. Returns false when
    // the user cancelled it (print dialog, progress window): nothing was printed or written.
    bool print();

    // Pages, produced as far as needed. Errors of the run (a database error in a band
    // handler, a missing field) come out of these calls. A run that fails after its first page
    // stops there: its pages stay and these calls answer from them without running again.
    const Page &page(int index); // raises ReportError for an index past the last page
    bool hasPage(int index);     // produces up to `index` to answer
    int pageCount();             // produces every page
    int pagesProduced() const;
    bool isComplete() const;
    bool isStarted() const { return m_generator != nullptr; }
    bool failed() const { return m_failed; } // stopped at an error, keeping its pages
    // Inside a request that produces pages: a band handler waiting in a nested event loop must
    // not see another request step into the same run.
    bool isProducing() const { return m_producing; }
    // Changes whenever the cached pages are dropped, so viewers know their pictures are stale.
    int run() const { return m_run; }
    // The pages produced so far and their fonts (complete once pageCount() was called).
    const Document &document();

    // Drops the cached pages; the next page() runs the report again from its first row.
    void regenerate();
    // For a device that is done with the pages before `index`: frees them while the rest are
    // produced. The report must run again (regenerate()) before its pages are used elsewhere.
    void releasePagesBefore(int index);

signals:
    // The cached pages were dropped or replaced; viewers start again at the first page.
    void pagesReset();

private:
    Generator &generator();
    void resetPages();
    void stopAfterError();

    QSizeF m_paperSize{210.079, 296.863};
    Orientation m_orientation = Orientation::Portrait;
    Margins m_margins;
    PrinterSettings m_printer;
    Device m_deviceType = Device::Screen;
    QString m_outputFileName;
    bool m_showPrintDialog = true;
    bool m_allowPrintToFile = true;
    bool m_showCancelDialog = true;
    QString m_defaultFileName;
    NoDataBehaviour m_noData = NoDataBehaviour::BlankPage;

    Pipeline *m_pipeline = nullptr;
    Band m_pageHeader{BandType::PageHeader};
    Band m_detail{BandType::Detail};
    Band m_summary{BandType::Summary};
    Band m_pageFooter{BandType::PageFooter};
    std::vector<std::unique_ptr<Group>> m_groups;

    std::unique_ptr<Generator> m_generator;
    int m_run = 0;
    bool m_failed = false;
    bool m_producing = false;
};

} // namespace report
