/*
 * Draws a page's display items with QPainter and works out where part of a text falls, so marks
 * can be laid over it. Text is measured in millimetres by TextMetrics and then multiplied by the
 * scale; the QFont serves for drawing alone. Both paint() and textSpan() find a text's left edge
 * through alignedLeft(), which is what keeps marks and text together. Device fonts are made on
 * first use and kept for one device dpi at a time.
 */
#include "PagePainter.h"

#include <QPainter>

namespace report {

namespace {
// The three measures must share a unit: textSpan() passes millimetres, paint() device units. A
// text wider than its box sticks out: with left 10, width 20 and a text of 30, Right gives 0 and
// Center gives 5.
double alignedLeft(Align align, double left, double width, double textWidth)
{
    if (align == Align::Right)
        return left + width - textWidth;
    if (align == Align::Center)
        return left + (width - textWidth) / 2;
    return left;
}
} // namespace

QRectF PagePainter::textSpan(const Page &page, const DisplayItem &item, int start, int length,
                             double dotsPerMm) const
{
    const Font &font = m_fonts[item.font];
    TextMetrics &metrics = TextMetrics::instance();
    const QStringView text = page.textOf(item);
    const double d = dotsPerMm;
    // The aligned start of the whole text plus the width of the characters before `start`. The
    // page's origin is not added, so the caller has to shift the result.
    const double left = alignedLeft(item.align, item.x, item.w, metrics.width(font, text)) +
                        metrics.width(font, text.left(start));
    return QRectF(left * d, item.y * d, metrics.width(font, text.mid(start, length)) * d,
                  std::min(double(item.h), metrics.lineHeight(font)) * d);
}

const QFont &PagePainter::deviceFont(int index, const QPaintDevice &device)
{
    // The cached point sizes hold for one dpi, so a device with another dpi empties the cache.
    if (device.logicalDpiY() != m_deviceDpi) {
        m_deviceDpi = device.logicalDpiY();
        m_deviceFonts.clear();
    }
    // The font list is held by reference and can grow between calls; new slots start empty and
    // filled ones stay.
    m_deviceFonts.resize(m_fonts.size());
    std::optional<QFont> &slot = m_deviceFonts[index];
    if (!slot) {
        // The pixel size the layout measured with, whatever the device's own dpi.
        slot = m_fonts[index].toQFont();
        // Qt turns points into pixels by the device's dpi, and this factor cancels it: at twice
        // layoutDpi, a 10-point font is set at 5 points and has the same pixel size.
        slot->setPointSizeF(m_fonts[index].size * layoutDpi / m_deviceDpi);
    }
    return *slot;
}

void PagePainter::paint(QPainter &painter, const Page &page, double dotsPerMm, QPointF origin)
{
    const double d = dotsPerMm;
    const double ox = origin.x();
    const double oy = origin.y();
    // One font pixel is 25.4 / layoutDpi millimetres, and d turns that into device units.
    const double textScale = d * 25.4 / layoutDpi;
    const QTransform device = painter.worldTransform();
    QPen pen(Qt::black);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    int currentFont = -1;
    float currentPen = -1;
    TextMetrics &metrics = TextMetrics::instance();

    for (const DisplayItem &item : page.items) {
        switch (item.kind) {
        case DisplayItem::Kind::Text: {
            if (item.font != currentFont) {
                painter.setFont(deviceFont(item.font, *painter.device()));
                currentFont = item.font;
            }
            const Font &font = m_fonts[item.font];
            const QString text =
                QString::fromRawData(page.text.constData() + item.textStart, item.textLength);
            const QRectF box(ox + item.x * d, oy + item.y * d, item.w * d, item.h * d);
            const double textWidth = metrics.width(font, text);
            const QPointF baseline(alignedLeft(item.align, box.left(), box.width(), textWidth * d),
                                   box.top() + metrics.ascent(font) * d);
            // Cut at the box where paper cuts it, and only there.
            const bool clip =
                !(item.flags & DisplayItem::NoClip) && textWidth > item.w + fitToleranceMm;
            if (clip) {
                // Saved after the font is set, so restore() brings that font back and currentFont
                // stays true. The clip comes before the text transform because the box is in the
                // caller's coordinates.
                painter.save();
                painter.setClipRect(box);
            }
            // The baseline point becomes the origin, which is why the text is drawn at (0, 0). The
            // caller's own transform is applied after it and put back below.
            painter.setWorldTransform(
                QTransform(textScale, 0, 0, textScale, baseline.x(), baseline.y()) * device);
            painter.drawText(QPointF(), text);
            painter.setWorldTransform(device);
            if (clip)
                painter.restore();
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
