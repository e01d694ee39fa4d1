#include "PdfTools.h"
#include "ReportFixture.h"
#include "TestSupport.h"

#include "report/Devices.h"
#include "report/PagePainter.h"
#include "report/PdfDevice.h"
#include "report/PdfFonts.h"
#include "report/PdfPageEncoder.h"
#include "report/Render.h"
#include "report/ReportError.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProgressDialog>
#include <QRawFont>
#include <QTimer>
#include <cerrno>
#include <cstring>

using report::Align;
using report::Font;

namespace {

// Texts are placed from the device's own glyph widths: they must be the layout's, kerning
// included, or right-aligned numbers drift off their columns.
TEST(PdfPageEncoder, textWidthsAreTheLayoutsWidths)
{
    const std::vector<Font> fonts = {{QStringLiteral("Arial"), 9, Font::Regular},
                                     {QStringLiteral("Arial"), 8, Font::Italic},
                                     {QStringLiteral("Arial"), 14, Font::Bold}};
    report::PdfFonts pdfFonts;
    pdfFonts.update(fonts);
    report::PdfPageEncoder encoder(210);
    const QStringList texts = {QStringLiteral("1110"),        QStringLiteral("-1.234,50"),
                               QStringLiteral("Câmara Fria"), QStringLiteral("Sumário"),
                               QStringLiteral("Variação"),    QStringLiteral("AVATAR Tela"),
                               QStringLiteral("fifl office"), QStringLiteral("Página: 1111")};
    for (size_t f = 0; f < fonts.size(); ++f) {
        for (const QString &text : texts) {
            EXPECT_NEAR(encoder.textWidth(pdfFonts.uses()[f], text),
                        report::TextMetrics::instance().width(fonts[f], text), 0.005)
                << text.toStdString() << " in font " << f;
        }
    }
}

// A two-page report in every style the engine prints: fonts, alignments, a clipped text, rules
// and boxes, a memo, page numbers, accented texts.
class PdfDeviceReport : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        report.setPaperSize(QSizeF(210.079, 296.863));
        report.setOrientation(report::Orientation::Landscape);
        report.setMargins({6.35, 8.89, 6.35, 6.35});
        report.printerSettings().jobName = QStringLiteral("Sumário de Inventário");
        report::Band &header = report.pageHeader();
        header.setHeight(20);
        header.addLabel(QStringLiteral("Sumário de Inventário"), QRectF(0, 2, 284, 7),
                        Font{QStringLiteral("Arial"), 14, Font::Bold}, Align::Center);
        header.addLabel(QStringLiteral("Almoxarifado: Câmara Fria Central"), QRectF(0, 10, 90, 4),
                        Font{QStringLiteral("Arial"), 8, Font::Italic});
        header.addLabel(QStringLiteral("Variação"), QRectF(200, 10, 40, 4),
                        Font{QStringLiteral("Arial"), 8, Font::Bold | Font::Italic}, Align::Right);
        header.addLine(QRectF(0, 16, 284, 1), report::LineElement::Edge::Top, 0.3);
        report.detail().setHeight(6);
        report.detail().addField(QStringLiteral("NAME"), QRectF(0, 0, 60, 5), font);
        // Too narrow for the longer names: clipped to its box.
        report.detail().addField(QStringLiteral("NAME"), QRectF(70, 0, 14, 5), font);
        report.detail().addField(QStringLiteral("VALUE"), QRectF(100, 0, 30, 5), font, Align::Right,
                                 QStringLiteral("#,0.000;-#,0.000"));
        report.detail().addRect(QRectF(140, 0.5, 30, 4.5), 0.2);
        report.pageFooter().setHeight(6);
        report.pageFooter().addSystemVariable(report::TextElement::Source::PageNumber,
                                              QRectF(240, 1, 40, 4),
                                              Font{QStringLiteral("Arial"), 9}, Align::Right);
        const QStringList names = {QStringLiteral("Câmara Fria Central"),
                                   QStringLiteral("Linguiça Toscana Resfriada 1111 kg"),
                                   QStringLiteral("Picanha Bovina AVATAR"),
                                   QStringLiteral("Ação €uro ñandú ÀÉÎÕÜ")};
        for (int i = 0; i < 40; ++i)
            addRow("g", names[i % names.size()], i % 7 == 0 ? -1234.5 - i : 11.1 * i);
        directory = testsupport::tempDir();
    }

    QString directory;
};

TEST_F(PdfDeviceReport, readersFindTheQtReferencesTextAndPicture)
{
    const QString file = directory + QStringLiteral("/direct.pdf");
    const QString reference = directory + QStringLiteral("/qt.pdf");
    ASSERT_TRUE(report::writePdf(report, file, report::PrintRun::Fresh));
    report::writePdfThroughQt(report, reference, report::PrintRun::Fresh);

    EXPECT_EQ(testsupport::pdfProblems(file), QStringList());
    ASSERT_EQ(testsupport::pdfPages(file), 2);
    const QString text = testsupport::pdfText(file);
    EXPECT_EQ(text, testsupport::pdfText(reference));
    for (const char *accented : {"Sumário de Inventário", "Câmara Fria Central", "Variação",
                                 "Linguiça", "Ação €uro ñandú ÀÉÎÕÜ", "-1.262,500"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(accented))) << accented;
    EXPECT_EQ(testsupport::renderingDifferences(file, reference, 0.003).join(QLatin1Char('\n')),
              QString());

    const QString info = testsupport::runTool(QStringLiteral("pdfinfo"), {file}).output;
    EXPECT_TRUE(info.contains(QStringLiteral("841.5 x 595.5 pts"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Sumário de Inventário"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("CreationDate:"))) << info.toStdString();
}

// A character the report's font lacks shows in the first fallback family that has it, at the
// place and width the layout gave it, and reads back as itself: symbols in DejaVu Sans, emoji
// it lacks in Symbola.
TEST_F(PdfDeviceReport, charactersTheFontLacksPrintInTheFallbackFamily)
{
    const QString name = QStringLiteral("Picanha \U0001F600 Boi \u2603 Ação \U0001F404\U0001F969");
    data.clear();
    addRow("g", name, 1.5);
    report::PdfFonts pdfFonts;
    pdfFonts.update({font});
    report::PdfPageEncoder encoder(210);
    EXPECT_NEAR(encoder.textWidth(pdfFonts.uses()[0], name),
                report::TextMetrics::instance().width(font, name), 0.05);

    const QString file = directory + QStringLiteral("/fallback.pdf");
    ASSERT_TRUE(report::writePdf(report, file, report::PrintRun::Fresh));
    EXPECT_EQ(testsupport::pdfProblems(file), QStringList());
    EXPECT_TRUE(testsupport::pdfText(file).contains(name))
        << testsupport::pdfText(file).toStdString();
    const QString fonts = testsupport::runTool(QStringLiteral("pdffonts"), {file}).output;
    EXPECT_TRUE(fonts.contains(QStringLiteral("+DejaVuSans"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("+Symbola"))) << fonts.toStdString();
}

// On screen a character the font lacks shows as the fallback family that has it draws it, not
// as an empty box: the same ink in the same place, give or take the edges' anti-aliasing.
TEST(PagePainter, charactersTheFontLacksShowInTheFallbackFamily)
{
    struct Ink
    {
        int dark = 0;
        QRect box;
    };
    const auto ink = [](const QString &family, const QString &character) {
        const std::vector<Font> fonts = {{family, 12, Font::Regular}};
        report::BandOutput out;
        out.addText(QRectF(1, 1, 20, 8), Align::Left, 0, character);
        const report::Page page{out.items, out.text};
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        report::PagePainter(fonts).paint(painter, page, 8);
        painter.end();
        Ink result;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    ++result.dark;
                    result.box |= QRect(x, y, 1, 1);
                }
            }
        }
        return result;
    };
    const struct
    {
        const char *family;
        QString character;
    } cases[] = {
        {"DejaVu Sans", QStringLiteral("\U0001F600")}, // a face
        {"DejaVu Sans", QStringLiteral("\u2603")},     // a snowman
        {"Symbola", QStringLiteral("\U0001F404")},     // a cow
        {"Symbola", QStringLiteral("\U0001F969")},     // a cut of meat
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.family);
        ASSERT_TRUE(QRawFont::fromFont(QFont(QString::fromLatin1(c.family)))
                        .supportsCharacter(QStringView(c.character).toUcs4().front()));
        const Ink fallback = ink(QString::fromLatin1(c.family), c.character);
        const Ink arial = ink(QStringLiteral("Arial"), c.character);
        ASSERT_GT(fallback.dark, 50);
        EXPECT_NEAR(arial.dark, fallback.dark, fallback.dark * 0.15);
        EXPECT_LE((arial.box.topLeft() - fallback.box.topLeft()).manhattanLength(), 3);
        EXPECT_LE((arial.box.bottomRight() - fallback.box.bottomRight()).manhattanLength(), 3);
    }
}

// A right-aligned header that fits its box on paper is drawn as wide as on paper at every zoom,
// never a pixel or two wider, as glyphs hinted to whole pixels would be, with its first letter cut
// off.
TEST(PagePainter, aTextThatFitsOnPaperIsNeverCutOnScreen)
{
    const std::vector<Font> fonts = {{QStringLiteral("Arial"), 8, Font::Regular}};
    const QString header = QStringLiteral("Produto");
    const double width = report::TextMetrics::instance().width(fonts[0], header);
    const auto paint = [&](double dotsPerMm, double boxWidth, QRectF *span) {
        report::BandOutput out;
        out.addText(QRectF(40 - boxWidth, 2, boxWidth, 4), Align::Right, 0, header);
        const report::Page page{out.items, out.text};
        QImage image(int(45 * dotsPerMm), int(8 * dotsPerMm), QImage::Format_RGB32);
        image.fill(Qt::white);
        report::PagePainter painter(fonts);
        if (span)
            *span = painter.textSpan(page, page.items[0], 0, int(header.size()), dotsPerMm);
        QPainter p(&image);
        painter.paint(p, page, dotsPerMm);
        return image;
    };
    // Sub-pixel placement shades the edges differently from box to box; a cut letter moves the
    // first dark column by several pixels.
    const auto inkLeft = [](const QImage &image) {
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qGray(image.pixel(x, y)) < 128)
                    return x;
            }
        }
        return image.width();
    };
    for (double d = 2.0; d <= 6.0; d += 0.05) {
        QRectF span;
        const QImage exact = paint(d, width, &span);
        EXPECT_NEAR(span.width(), width * d, 0.01) << "at " << d << " dots per millimetre";
        EXPECT_NEAR(inkLeft(exact), inkLeft(paint(d, 2 * width, nullptr)), 1)
            << "at " << d << " dots per millimetre";
    }
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Whatever stops a PDF half-way, the previous file stays as it was and nothing else is left
// in its folder.
TEST_F(PdfDeviceReport, failuresAndCancelLeaveThePreviousFile)
{
    const QString folder = directory + QStringLiteral("/saida");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/relatorio.pdf");
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    int rows = 0;
    report.detail().beforePrint = [&rows](report::Band &) {
        if (++rows == 30) // on the second page: the first is in the file by then
            throw report::ReportError(QStringLiteral("falha no meio"));
    };
    EXPECT_THROW(report::writePdf(report, file, report::PrintRun::Fresh), report::ReportError);
    report.detail().beforePrint = nullptr;

    int calls = 0;
    const auto cancelAtOnce = [&calls](int) { return ++calls > 1; };
    EXPECT_FALSE(report::writePdf(report, file, report::PrintRun::Fresh, cancelAtOnce));
    EXPECT_GE(calls, 1);
    const QString fresh = folder + QStringLiteral("/novo.pdf");
    EXPECT_FALSE(
        report::writePdf(report, fresh, report::PrintRun::Fresh, [](int) { return false; }));
    EXPECT_EQ(contents(file), QByteArray("old"));
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("relatorio.pdf")});

    {
        const testsupport::ReadOnlyFolder readOnly(folder);
        if (!readOnly.isReadOnly())
            GTEST_SKIP() << "this file system cannot make a folder read-only for root";
        try {
            report::writePdf(report, file, report::PrintRun::Fresh);
            ADD_FAILURE() << "wrote into a read-only folder";
        } catch (const report::ReportError &error) {
            EXPECT_TRUE(error.message().contains(file)) << error.what();
        }
    }
    EXPECT_EQ(contents(file), QByteArray("old"));
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("relatorio.pdf")});
}

TEST_F(PdfDeviceReport, aFullDiskIsAnErrorThatSaysSo)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    try {
        report::writePdf(report, QStringLiteral("/dev/full"), report::PrintRun::Fresh);
        ADD_FAILURE() << "a write to /dev/full succeeded";
    } catch (const report::ReportError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("/dev/full"))) << error.what();
        EXPECT_TRUE(error.message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << error.what();
    }
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/full")).exists());
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile()); // still the device
}

// Long output shows the progress window; its Cancel stops the output at once and leaves no file.
TEST_F(PdfDeviceReport, cancelInTheProgressWindowLeavesNoFile)
{
    for (int i = 0; i < 150000; ++i)
        addRow("g", QStringLiteral("Linha %1").arg(i), i);
    const QString file = directory + QStringLiteral("/longo.pdf");
    report.setDeviceType(report::Device::PDFFile);
    report.setOutputFileName(file);
    QElapsedTimer sinceCancel;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&sinceCancel] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QProgressDialog *>(widget);
            // Shown or still waiting for its minimum duration, as the machine's speed decides.
            if (dialog && !sinceCancel.isValid()) {
                sinceCancel.start();
                dialog->cancel();
            }
        }
    });
    watch.start(20);
    EXPECT_FALSE(report.print()); // a cancelled output is not reported as printed
    ASSERT_TRUE(sinceCancel.isValid()) << "no progress window";
    const qint64 stoppedAfter = sinceCancel.elapsed();
    RecordProperty("stopped_after_ms", int(stoppedAfter));
    EXPECT_LT(stoppedAfter, 1000); // a quarter of a second on a quiet machine
    EXPECT_EQ(filesIn(directory), QStringList());
}

} // namespace
