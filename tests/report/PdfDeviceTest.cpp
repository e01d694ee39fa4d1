#include "ReportFixture.h"
#include "TestSupport.h"

#include "report/Devices.h"
#include "report/PdfDevice.h"
#include "report/ReportError.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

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

} // namespace
