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

    // Where characters [start, start + length) of a text item of `page` fall when it is painted
    // on `device` at `dotsPerMm`: a box in device units from the paper's corner, measured with
    // the device's own fonts as paint() places them.
    QRectF textSpan(const QPaintDevice &device, const Page &page, const DisplayItem &item,
                    int start, int length, double dotsPerMm);

private:
    struct DeviceFont
    {
        QFont font;
        QFontMetricsF metrics;
        double ascent;
    };
    const DeviceFont &deviceFont(int index);
    void useDevice(const QPaintDevice *device, double dotsPerMm);

    const std::vector<Font> &m_fonts;
    std::vector<std::optional<DeviceFont>> m_deviceFonts;
    const QPaintDevice *m_device = nullptr;
    double m_dotsPerMm = 0;
};

} // namespace report
