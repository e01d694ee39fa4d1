#include "report/DisplayList.h"

#include <QFontMetricsF>
#include <QImage>
#include <gtest/gtest.h>

using report::Font;

namespace {

// What a text measures when Qt shapes it whole, at the layout's reference resolution: the width
// the layout has always used, and the one the PDF and the screen draw with.
double shapedWidthMm(const Font &font, const QString &text)
{
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(1200 / 0.0254));
    device.setDotsPerMeterY(qRound(1200 / 0.0254));
    return QFontMetricsF(font.toQFont(), &device).horizontalAdvance(text) * (25.4 / 1200);
}

// Numbers are measured without shaping them; they must come out exactly as the shaped text,
// kerning included (Liberation Sans kerns "11"), in every font and size the reports use or
// shrink to, for every three characters numbers, dates and page numbers are written with.
TEST(TextMetrics, numbersMeasureExactlyAsTheirShapedText)
{
    const Font fonts[] = {{QStringLiteral("Arial"), 8, Font::Regular},
                          {QStringLiteral("Arial"), 9, Font::Bold},
                          {QStringLiteral("Arial"), 7.75, Font::Italic},
                          {QStringLiteral("Arial"), 5, Font::Bold | Font::Italic},
                          {QStringLiteral("DejaVu Sans"), 10, Font::Regular},
                          {QStringLiteral("Liberation Serif"), 11, Font::Regular}};
    const QString characters = QStringLiteral("0123456789.,-+ /:%()");
    QStringList texts = {QStringLiteral("1.111.111,11"), QStringLiteral("-188.624.810,92"),
                         QStringLiteral("18/12/2026 10:20:00"), QStringLiteral("(12,5%)"),
                         QStringLiteral(""),
                         // not numbers: shaped, and measured again from what was kept
                         QStringLiteral("AVATAR Tela"), QStringLiteral("Página: 1"),
                         QStringLiteral("fifl office"), QStringLiteral("AVATAR Tela")};
    for (const QChar a : characters) {
        for (const QChar b : characters) {
            for (const QChar c : characters)
                texts << QString(a) + b + c;
        }
    }
    report::TextMetrics &metrics = report::TextMetrics::instance();
    for (const Font &font : fonts) {
        for (const QString &text : texts) {
            ASSERT_EQ(metrics.width(font, text), shapedWidthMm(font, text))
                << '"' << text.toStdString() << "\" in " << font.family.toStdString() << ' '
                << font.size << " style " << font.style;
        }
    }
}

} // namespace
