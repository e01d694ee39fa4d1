#pragma once

#include "DisplayList.h"

#include <QDateTime>
#include <functional>
#include <utility>
#include <vector>

namespace report {

class Band;
class Pipeline;
class TextElement;

// Collected once before a run: the document's fonts, the totals to keep and whether any text
// waits for the page count.
// A number too wide for its box even at the smallest size: what printed in its place.
struct Overflow
{
    int pageNumber = 0;
    QString field;                  // the field or, for a total, the field it adds
    bool total = false;             // a total of the summary
    const Pipeline *rows = nullptr; // positioned on the row being printed
    QString text;                   // the number as its format writes it
};
using OverflowHandler = std::function<void(const Overflow &)>;

std::uint16_t fontIndexIn(std::vector<Font> &fonts, const Font &font);

struct PrepareContext
{
    std::vector<Font> *fonts = nullptr;
    std::vector<TextElement *> *sums = nullptr; // totals over the rows of the bands' pipeline
    double width = 0;                           // printable width, for full-width elements
    bool usesPageCount = false;

    std::uint16_t fontIndex(const Font &font);
};

// What elements read while they print.
struct RenderContext
{
    Pipeline *pipeline = nullptr; // rows of the bands being printed
    int pageNumber = 1;
    QDateTime printDateTime; // when the run started: the date of production
    int nesting = 0;         // > 0 inside a sub-report: its rows decide where pages split
    std::vector<Font> *fonts = nullptr;        // the document's, for numbers set smaller
    const OverflowHandler *overflow = nullptr; // told of every overflow mark printed
};

// A band as printed once: its primitives relative to the band's top, its height and where it may
// be split across pages.
struct BandOutput
{
    std::vector<DisplayItem> items;
    QString text;
    std::vector<float> splits;                  // candidate split positions
    std::vector<std::pair<float, float>> solid; // spans that must not be split
    std::vector<std::pair<std::uint32_t, const TextElement *>> pending; // page-count texts
    float height = 0;

    void clear();
    bool isEmpty() const { return items.empty() && height <= 0; }
    DisplayItem &addText(const QRectF &box, Align align, std::uint16_t font, QStringView run,
                         std::uint8_t flags = 0);
    // A text item for the characters appended to `text` since `start`.
    DisplayItem &addTextRun(const QRectF &box, Align align, std::uint16_t font, qsizetype start,
                            std::uint8_t flags = 0);
    void addLine(QPointF from, QPointF to, double pen);
    void addRect(const QRectF &box, double pen);
    // Drops split positions that would cut through an element.
    void settleSplits();
};

// Prints a band into `out` with its top-left at (dx, dy): runs its before-print handler, then
// its visible elements. Returns the band's height as printed (0 when hidden).
double renderBand(Band &band, RenderContext &ctx, BandOutput &out, double dx, double dy);

// Registers the fonts and totals of a band's elements.
void prepareBand(Band &band, PrepareContext &ctx);

} // namespace report
