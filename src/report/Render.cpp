/*
 * Collects what a band prints as display items, whose characters share one string that each text
 * item refers to by start and length. prepareBand() registers fonts and totals before a run;
 * renderBand() then lets the visible elements write their items and notes the spans that must stay
 * whole. settleSplits() reads those spans and the height, so both must be filled in before it is
 * called.
 */
#include "Render.h"

#include "Band.h"

#include <algorithm>

namespace report {

namespace {
constexpr float epsilon = 0.001f; // millimetres
}

std::uint16_t fontIndexIn(std::vector<Font> &fonts, const Font &font)
{
    // Equal fonts share one entry, and new ones go at the end, so indexes already stored in items
    // keep their meaning.
    const auto found = std::find(fonts.begin(), fonts.end(), font);
    if (found != fonts.end())
        return std::uint16_t(found - fonts.begin());
    fonts.push_back(font);
    return std::uint16_t(fonts.size() - 1);
}

std::uint16_t PrepareContext::fontIndex(const Font &font)
{
    return fontIndexIn(*fonts, font);
}

void BandOutput::clear()
{
    items.clear();
    text.resize(0); // keeps the buffer, unlike clear()
    splits.clear();
    solid.clear();
    pending.clear();
    height = 0;
}

DisplayItem &BandOutput::addText(const QRectF &box, Align align, std::uint16_t font,
                                 QStringView run, std::uint8_t flags)
{
    const qsizetype start = text.size();
    text.append(run);
    return addTextRun(box, align, font, start, flags);
}

DisplayItem &BandOutput::addTextRun(const QRectF &box, Align align, std::uint16_t font,
                                    qsizetype start, std::uint8_t flags)
{
    constexpr qsizetype longest = 0xffff;
    // textLength has 16 bits, so a run is cut at 65535 characters. The excess leaves the shared
    // string too, and the next run starts directly behind this one.
    if (text.size() - start > longest)
        text.truncate(start + longest);
    // The returned reference holds only until another item is added, which may move the vector's
    // contents.
    DisplayItem &item = items.emplace_back();
    item.kind = DisplayItem::Kind::Text;
    item.align = align;
    item.flags = flags;
    item.font = font;
    item.x = float(box.x());
    item.y = float(box.y());
    item.w = float(box.width());
    item.h = float(box.height());
    item.textStart = std::uint32_t(start);
    item.textLength = std::uint16_t(text.size() - start);
    return item;
}

void BandOutput::addLine(QPointF from, QPointF to, double pen)
{
    DisplayItem &item = items.emplace_back();
    item.kind = DisplayItem::Kind::Line;
    item.x = float(from.x());
    item.y = float(from.y());
    // For a line, w and h are signed offsets to its end: from x 10 to x 4 gives w = -6.
    item.w = float(to.x() - from.x());
    item.h = float(to.y() - from.y());
    item.pen = float(pen);
}

void BandOutput::addRect(const QRectF &box, double pen)
{
    DisplayItem &item = items.emplace_back();
    item.kind = DisplayItem::Kind::Rect;
    item.x = float(box.x());
    item.y = float(box.y());
    item.w = float(box.width());
    item.h = float(box.height());
    item.pen = float(pen);
}

void BandOutput::settleSplits()
{
    // unique() removes only neighbouring duplicates, so the positions must be sorted first.
    std::sort(splits.begin(), splits.end());
    splits.erase(std::unique(splits.begin(), splits.end()), splits.end());
    // True for a position to drop: at the band's top or bottom edge or beyond, or inside a solid
    // span. With height 20 and a span from 5 to 10, 7 goes but 5 and 10 stay, as the span's own
    // edges cut nothing.
    const auto cuts = [this](float y) {
        if (y <= epsilon || y >= height - epsilon)
            return true;
        return std::any_of(solid.begin(), solid.end(), [y](const auto &span) {
            return span.first + epsilon < y && y < span.second - epsilon;
        });
    };
    splits.erase(std::remove_if(splits.begin(), splits.end(), cuts), splits.end());
}

double renderBand(Band &band, RenderContext &ctx, BandOutput &out, double dx, double dy)
{
    // Runs before the visibility test, so the handler can still hide or show the band for this
    // row.
    if (band.beforePrint)
        band.beforePrint(band);
    if (!band.isVisible())
        return 0;
    double height = band.height();
    for (const auto &element : band.elements()) {
        if (!element->isVisible())
            continue;
        const double printed = element->render(ctx, out, dx, dy);
        const double top = element->box().y();
        if (ctx.nesting == 0 && !element->canSplit())
            out.solid.emplace_back(float(dy + top), float(dy + top + printed));
        // Only elements that can grow make the band taller: in a band of height 5, one at 2 that
        // prints 6 high gives 8. The others leave the height alone even if they reach past it.
        if (element->canGrow())
            height = std::max(height, top + printed);
    }
    return height;
}

void prepareBand(Band &band, PrepareContext &ctx)
{
    for (const auto &element : band.elements())
        element->prepare(ctx);
}

} // namespace report
