#pragma once

#include "DisplayList.h"

#include <QFontMetricsF>
#include <QPointF>
#include <optional>

class QPainter;
class QPaintDevice;

namespace report {

// Paints display lists with any QPainter: screen pictures, printers and PDF files all go
// through here, each with its own scale from millimetres to device units.
class PagePainter
{
public:
    explicit PagePainter(const std::vector<Font> &fonts) : m_fonts(fonts) {}

    // Paints `page` with the paper's top-left corner at `origin` (device units), at `dotsPerMm`
    // device units per millimetre.
    void paint(QPainter &painter, const Page &page, double dotsPerMm, QPointF origin = {});

private:
    struct DeviceFont
    {
        QFont font;
        QFontMetricsF metrics;
        double ascent;
    };
    const DeviceFont &deviceFont(int index);

    const std::vector<Font> &m_fonts;
    std::vector<std::optional<DeviceFont>> m_deviceFonts;
    const QPaintDevice *m_device = nullptr;
    double m_dotsPerMm = 0;
};

} // namespace report
