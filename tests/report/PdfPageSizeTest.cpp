#include "ReportFixture.h"
#include "TestSupport.h"

#include "report/Devices.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace {

QString toolOutput(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Where a word starts below the page's top edge, in points, as pdftotext reads it.
double topOf(const QString &file, const QString &word)
{
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("yMin=\"([\\d.]+)\"[^>]*>%1<").arg(word))
            .match(toolOutput(QStringLiteral("pdftotext"),
                              {QStringLiteral("-bbox"), file, QStringLiteral("-")}));
    return box.hasMatch() ? box.captured(1).toDouble() : -1;
}

class PdfPageSize : public ReportFixture
{
protected:
    void TearDown() override { report::setPrintDialogFunction({}); }

    QString print(const QString &device, const QSizeF &paper)
    {
        const QString file = testsupport::tempDir() + QStringLiteral("/page.pdf");
        report.setPaperSize(paper);
        report.regenerate();
        if (device == QLatin1String("PDFFile")) {
            report::writePdf(report, file, report::PrintRun::Fresh);
        } else {
            report::setPrintDialogFunction([&](QPrinter &printer, report::Report &) {
                printer.setOutputFileName(file);
                return true;
            });
            report::printToPrinter(report, report::PrintRun::Fresh);
        }
        return file;
    }
};

// A paper that is no whole number of points keeps its size in the file, and the content keeps
// its place from the top edge, as on a paper of whole points (127 mm is 360 pt).
TEST_F(PdfPageSize, PagesCarryTheReportsExactPaperSize)
{
    addHeaderAndFooter();
    addRow("g", QStringLiteral("Peça"));
    const QSizeF odd(127.3, 127.9);
    for (const char *device : {"PDFFile", "Printer"}) {
        SCOPED_TRACE(device);
        const QString file = print(QString::fromLatin1(device), odd);
        const QSizeF size = testsupport::pdfPageSizeMm(file);
        EXPECT_NEAR(size.width(), odd.width(), 0.01);
        EXPECT_NEAR(size.height(), odd.height(), 0.01);
        const double top = topOf(file, QStringLiteral("Header"));
        const double wholePointsTop =
            topOf(print(QString::fromLatin1(device), QSizeF(127, 127)), QStringLiteral("Header"));
        EXPECT_GT(top, 0);
        EXPECT_NEAR(top, wholePointsTop, 0.01);
    }
}

} // namespace
