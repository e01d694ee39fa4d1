/*
 * Prints one small report to a PDF file and through the printer path, then checks what landed on
 * disk. The fixture builds the bands and 40 rows, and each test picks a device or calls writePdf
 * or printToPrinter itself. Finished files are read back with the command line tools pdffonts,
 * pdftotext and pdfinfo, so the checks cover the real output and not the library's own view of it.
 * The run counter in the fixture tells whether a print laid the report out again or used pages it
 * already had. Dialogs are replaced by a function that the tests install.
 */
#include "ReportFixture.h"
#include "TestSupport.h"

#include "report/Devices.h"
#include "report/ReportError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

using report::Align;
using report::Font;

namespace {

// A tool that cannot start, runs longer than 60 seconds or exits with a code other than 0 gives a
// text such as "<pdfinfo failed: ...>" in place of its output. The expectations that stream the
// text then show the cause when they fail.
QString runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(tool, process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

class PrintedReport : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        report.setOrientation(report::Orientation::Landscape);
        report.pageHeader().setHeight(12);
        // Bold here, italic in the next label and the fixture's own font in the detail fields:
        // these are the three faces the PDF test counts.
        report.pageHeader().addLabel(QStringLiteral("Sumário de Inventário"), QRectF(0, 2, 80, 6),
                                     Font{QStringLiteral("Arial"), 14, Font::Bold}, Align::Right);
        report.pageHeader().addLabel(QStringLiteral("Situação:"), QRectF(0, 8, 20, 4),
                                     Font{QStringLiteral("Arial"), 8, Font::Italic});
        report.detail().setHeight(5);
        report.detail().addField(QStringLiteral("NAME"), QRectF(0, 0, 30, 4), font);
        report.detail().addField(QStringLiteral("VALUE"), QRectF(30, 0, 30, 4), font, Align::Right,
                                 QStringLiteral("#,0.00;-#,0.00"));
        report.beforePrint = [this](report::Report &) { ++runs; };
        // Row 0 carries the one negative value, so "-1.234,50" in the output proves the negative
        // section, the thousands point and the decimal comma together.
        for (int i = 0; i < 40; ++i)
            addRow("g", QStringLiteral("Peça %1").arg(i), i == 0 ? -1234.5 : i);
        directory = testsupport::tempDir();
    }

    // The dialog function is set through a free function and would outlive the test, while the
    // lambdas installed here capture locals of the test by reference. Clearing it keeps a later
    // print from calling into a finished test.
    void TearDown() override { report::setPrintDialogFunction({}); }

    QString directory;
    // Goes up once per run of the report, not per page.
    int runs = 0;
};

TEST_F(PrintedReport, pdfFileEmbedsItsFontsAndHoldsTheText)
{
    const QString file = directory + QStringLiteral("/relatorio.pdf");
    report.setPaperSize(QSizeF(210.079, 296.863));
    report.setDeviceType(report::Device::PDFFile);
    report.setOutputFileName(file);
    report.print();
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(QFileInfo::exists(file));

    const QStringList fontLines = runTool(QStringLiteral("pdffonts"), {file}).split('\n');
    int fonts = 0;
    // The first two lines of pdffonts are the column titles and a ruler. The type column can hold
    // a space, as in "CID TrueType", so the columns wanted are counted from the end: the last five
    // are emb, sub, uni and the two numbers of the object ID.
    for (const QString &line : fontLines.mid(2)) {
        const QStringList columns = line.simplified().split(' ');
        if (columns.size() < 8)
            continue;
        ++fonts;
        // A subset: "ABCDEF+LiberationSans-Bold", embedded, subset, with a ToUnicode map.
        EXPECT_TRUE(columns.front().contains(
            QRegularExpression(QStringLiteral("^[A-Z]{6}\\+LiberationSans"))))
            << line.toStdString();
        EXPECT_EQ(
            columns.mid(columns.size() - 5, 3),
            QStringList({QStringLiteral("yes"), QStringLiteral("yes"), QStringLiteral("yes")}))
            << line.toStdString();
    }
    EXPECT_EQ(fonts, 3); // regular, bold, italic
    // Each Liberation font file alone is over 300 KB.
    EXPECT_LT(QFileInfo(file).size(), 60 * 1024);

    const QString text = runTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Sumário de Inventário"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Situação:")));
    EXPECT_TRUE(text.contains(QStringLiteral("Peça 0")));
    EXPECT_TRUE(text.contains(QStringLiteral("-1.234,50")));
    const QString info = runTool(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(
        QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(report.pageCount()))))
        << info.toStdString();
    // The report's own paper (210.079 x 296.863 mm), not the nearest standard size.
    EXPECT_TRUE(info.contains(QStringLiteral("841.5 x 595.5 pts"))) << info.toStdString();
}

TEST_F(PrintedReport, pdfFailuresLeaveTheOldFileAlone)
{
    const QString file = directory + QStringLiteral("/old.pdf");
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    // Closing flushes the three bytes to disk, so the later read compares with what the failed
    // export found there.
    old.close();

    // No column has this name, so the export fails while the report is being laid out, when the
    // target file already exists.
    report.detail().addField(QStringLiteral("MISSING"), QRectF(0, 0, 10, 4), font);
    EXPECT_THROW(report::writePdf(report, file, report::PrintRun::Fresh), report::ReportError);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));

    EXPECT_THROW(report::writePdf(report, directory + QStringLiteral("/no/such/dir/x.pdf"),
                                  report::PrintRun::Fresh),
                 report::ReportError);
    EXPECT_THROW(report::writePdf(report, QString(), report::PrintRun::Fresh), report::ReportError);
}

TEST_F(PrintedReport, cancellingThePrintDialogPrintsNothing)
{
    int dialogs = 0;
    // Returning false stands for Cancel. The dialog comes before the layout, which is why no run
    // is counted and the report is not even started.
    report::setPrintDialogFunction([&](QPrinter &, report::Report &) {
        ++dialogs;
        return false;
    });
    report.setDeviceType(report::Device::Printer);
    report.print();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(report.isStarted());
}

TEST_F(PrintedReport, printerPrintsThePagesChosenInTheDialog)
{
    const QString file = directory + QStringLiteral("/printed.pdf");
    int dialogs = 0;
    report::setPrintDialogFunction([&](QPrinter &printer, report::Report &) {
        ++dialogs;
        printer.setOutputFileName(file);
        printer.setPrintRange(QPrinter::PageRange);
        // Pages count from 1 here, so this is the second page alone, with rows 13 to 25.
        printer.setFromTo(2, 2);
        printer.setCopyCount(2); // a file cannot make copies: each is printed
        return true;
    });
    report.setDeviceType(report::Device::Printer);
    report.print();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(QFileInfo::exists(file));
    const QString text = runTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    // 68 mm of body hold 13 rows: page 2 has rows 13 to 25.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("Peça 0\\b"))));
    EXPECT_TRUE(text.contains(QStringLiteral("Peça 20")));
    EXPECT_FALSE(text.contains(QStringLiteral("Peça 26")));
    // One page in the range times two copies gives two pages in the file.
    EXPECT_TRUE(runTool(QStringLiteral("pdfinfo"), {file})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))));

    // Without the dialog switch the printer gets the job at once; with no system printer, the
    // report's default file, named the Windows way as the layouts name it, in the user's
    // documents folder (here one of the test's).
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a system printer is installed";
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    // The guard also runs when an ASSERT leaves the test early, so tests that follow get the real
    // environment back. An empty old value means the variable is removed, not set to an empty
    // string.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        if (config.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", config);
    });
    // Qt looks up the documents folder from these variables on Unix. With no user-dirs file under
    // the new home it falls back to Documents below it.
    qputenv("HOME", QFile::encodeName(directory));
    qunsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(QDir().mkpath(directory + QStringLiteral("/Documents")));
    const QString fallback = directory + QStringLiteral("/Documents/default.pdf");
    // The folder placeholder and the backslash must both be translated for the file to appear at
    // the path in fallback.
    report.setDefaultFileName(QStringLiteral("($MyDocuments)\\default.pdf"));
    report.setShowPrintDialog(false);
    report::setPrintDialogFunction([&](QPrinter &, report::Report &) {
        ADD_FAILURE() << "no dialog expected";
        return false;
    });
    // Cached reuses the pages of the print above, so the counter stays at 1; Fresh would lay the
    // report out again.
    EXPECT_TRUE(report::printToPrinter(report, report::PrintRun::Cached));
    EXPECT_EQ(runs, 1); // the pages already produced
    EXPECT_TRUE(QFileInfo::exists(fallback));
}

} // namespace
