#include "PagePainter.h"

#include <QPainter>

namespace report {

namespace {
double alignedLeft(Align align, double left, double width, double textWidth)
{
    if (align == Align::Right)
        return left + width - textWidth;
    if (align == Align::Center)
        return left + (width - textWidth) / 2;
    return left;
}
} // namespace

void PagePainter::useDevice(const QPaintDevice *device, double dotsPerMm)
{
    if (device != m_device || dotsPerMm != m_dotsPerMm) {
        m_device = device;
        m_dotsPerMm = dotsPerMm;
        m_deviceFonts.clear();
    }
    m_deviceFonts.resize(m_fonts.size());
}

QRectF PagePainter::textSpan(const QPaintDevice &device, const Page &page, const DisplayItem &item,
                             int start, int length, double dotsPerMm)
{
    useDevice(&device, dotsPerMm);
    const DeviceFont &font = deviceFont(item.font);
    const QString text =
        QString::fromRawData(page.text.constData() + item.textStart, item.textLength);
    const double d = dotsPerMm;
    const double left =
        alignedLeft(item.align, item.x * d, item.w * d, font.metrics.horizontalAdvance(text)) +
        font.metrics.horizontalAdvance(text.left(start));
    return QRectF(left, item.y * d, font.metrics.horizontalAdvance(text.mid(start, length)),
                  std::min(double(item.h) * d, font.metrics.height()));
}

const PagePainter::DeviceFont &PagePainter::deviceFont(int index)
{
    std::optional<DeviceFont> &slot = m_deviceFonts[index];
    if (!slot) {
        // Sized so that points follow the millimetre scale, whatever the device's own dpi.
        const Font &design = m_fonts[index];
        QFont font = design.toQFont();
        font.setPointSizeF(design.size * m_dotsPerMm * 25.4 / m_device->logicalDpiY());
        QFontMetricsF metrics(font, m_device);
        slot.emplace(DeviceFont{font, metrics, metrics.ascent()});
    }
    return *slot;
}

void PagePainter::paint(QPainter &painter, const Page &page, double dotsPerMm, QPointF origin)
{
    useDevice(painter.device(), dotsPerMm);

    const double d = dotsPerMm;
    const double ox = origin.x();
    const double oy = origin.y();
    QPen pen(Qt::black);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    int currentFont = -1;
    float currentPen = -1;
    const DeviceFont *font = nullptr;
    const double tolerance = fitToleranceMm * d;

    for (const DisplayItem &item : page.items) {
        switch (item.kind) {
        case DisplayItem::Kind::Text: {
            if (item.font != currentFont) {
                font = &deviceFont(item.font);
                painter.setFont(font->font);
                currentFont = item.font;
            }
            const QString text =
                QString::fromRawData(page.text.constData() + item.textStart, item.textLength);
            const double left = ox + item.x * d;
            const double top = oy + item.y * d;
            const double width = item.w * d;
            const double textWidth = font->metrics.horizontalAdvance(text);
            const double x = alignedLeft(item.align, left, width, textWidth);
            const QPointF baseline(x, top + font->ascent);
            // A text that fits its box on paper may come out a little wider on screen, where
            // glyphs are hinted to whole pixels; clipping it would cut its first letters.
            if (!(item.flags & DisplayItem::NoClip) && textWidth > width + tolerance &&
                TextMetrics::instance().width(m_fonts[item.font], text) > item.w + fitToleranceMm) {
                painter.save();
                painter.setClipRect(QRectF(left, top, width, item.h * d));
                painter.drawText(baseline, text);
                painter.restore();
            } else {
                painter.drawText(baseline, text);
            }
            break;
        }
        case DisplayItem::Kind::Line:
        case DisplayItem::Kind::Rect:
            if (item.pen != currentPen) {
                pen.setWidthF(item.pen * d);
                painter.setPen(pen);
                currentPen = item.pen;
            }
            if (item.kind == DisplayItem::Kind::Line) {
                painter.drawLine(QPointF(ox + item.x * d, oy + item.y * d),
                                 QPointF(ox + (item.x + item.w) * d, oy + (item.y + item.h) * d));
            } else {
                painter.drawRect(QRectF(ox + item.x * d, oy + item.y * d, item.w * d, item.h * d));
            }
            break;
        }
    }
}

} // namespace report
