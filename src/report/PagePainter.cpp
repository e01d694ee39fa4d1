#include "PagePainter.h"

#include <QPainter>

namespace report {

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
    if (painter.device() != m_device || dotsPerMm != m_dotsPerMm) {
        m_device = painter.device();
        m_dotsPerMm = dotsPerMm;
        m_deviceFonts.clear();
    }
    m_deviceFonts.resize(m_fonts.size());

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
    const double tolerance = 0.05 * d; // a twentieth of a millimetre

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
            double x = left;
            if (item.align == Align::Right)
                x = left + width - textWidth;
            else if (item.align == Align::Center)
                x = left + (width - textWidth) / 2;
            const QPointF baseline(x, top + font->ascent);
            if (!(item.flags & DisplayItem::NoClip) && textWidth > width + tolerance) {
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
