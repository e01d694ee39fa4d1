#pragma once

#include "DisplayList.h"

#include <QFont>
#include <QPointF>
#include <optional>

class QPainter;
class QPaintDevice;

namespace report {

// Paints display lists with any QPainter: screen pictures, printers and PDF files all go
// through here, each with its own scale from millimetres to device units.
//
// Every decision about a text (its size, whether it fits its box) was taken by the layout in
// millimetres; the painter only scales it. Texts are drawn in fonts sized for layoutDpi and
// scaled down (or up) to the device, so each comes out as wide, relative to its box and to the
// other texts, as on paper, at any zoom.
class PagePainter
{
public:
    explicit PagePainter(const std::vector<Font> &fonts) : m_fonts(fonts) {}

    // Paints `page` with the paper's top-left corner at `origin` (device units), at `dotsPerMm`
    // device units per millimetre.
    void paint(QPainter &painter, const Page &page, double dotsPerMm, QPointF origin = {});

    // Where characters [start, start + length) of a text item of `page` fall when it is painted
    // at `dotsPerMm`: a box in device units from the paper's corner, as paint() places them.
    QRectF textSpan(const Page &page, const DisplayItem &item, int start, int length,
                    double dotsPerMm) const;

private:
    const QFont &deviceFont(int index, const QPaintDevice &device);

    const std::vector<Font> &m_fonts;
    std::vector<std::optional<QFont>> m_deviceFonts;
    int m_deviceDpi = 0;
};

} // namespace report
