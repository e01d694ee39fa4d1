/*
 * Turns the text, line and rectangle elements of a report into display items measured in
 * millimetres. A text element is prepared first, which resolves its font and clears its sum and
 * cached field lookup; rows are then accumulated into sums, and rendering appends the text to the
 * band's shared buffer and adds a run that refers to it by start offset. Numbers too wide for
 * their box get a smaller font or an overflow mark, and page counts are left pending. Each render
 * returns the height the element takes up.
 */
#include "Element.h"

#include "Pipeline.h"
#include "Render.h"
#include "ReportError.h"
#include "base/FormatSettings.h"

#include <cmath>

namespace report {

namespace {
// Goes by the variant's stored type, so a string holding "12" counts as text and render() neither
// shrinks it nor replaces it with the overflow mark.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}
} // namespace

TextElement::TextElement(Source source, const QString &textOrField, const QRectF &box,
                         const Font &font, Align align)
    : Element(box), m_source(source), m_font(font), m_align(align)
{
    if (source == Source::Label)
        m_text = textOrField;
    else
        m_fieldName = textOrField;
}

void TextElement::prepare(PrepareContext &ctx)
{
    m_fontIndex = ctx.fontIndex(m_font);
    // Forces a new lookup on next use, since a later pipeline could match the old one in both
    // address and run number.
    m_indexedPipeline = nullptr;
    if (m_source == Source::Sum) {
        m_sum.reset();
        ctx.sums->push_back(this);
    }
    if (m_source == Source::PageCount)
        ctx.usesPageCount = true;
}

// The index is cached per pipeline and run. A missing field throws before the cache keys are set,
// so asking again repeats the lookup and the error. Callers must handle -1, the result for a
// pipeline without fields.
int TextElement::fieldIndex(const Pipeline &pipeline)
{
    if (&pipeline != m_indexedPipeline || pipeline.run() != m_indexedRun) {
        m_fieldIndex = pipeline.fieldIndex(m_fieldName);
        // A closed dataset has no fields and prints nothing; a missing field is a layout error.
        if (m_fieldIndex < 0 && !pipeline.fieldNames().isEmpty()) {
            throw ReportError(QStringLiteral("O campo %1 não existe nos dados %2 do relatório.")
                                  .arg(m_fieldName, pipeline.name()));
        }
        m_indexedPipeline = &pipeline;
        m_indexedRun = pipeline.run();
    }
    return m_fieldIndex;
}

void TextElement::accumulate(const Pipeline &rows)
{
    const Pipeline &pipeline = m_pipeline ? *m_pipeline : rows;
    const int index = fieldIndex(pipeline);
    if (index < 0)
        return;
    // A value that does not convert to a number is left out of the sum, while text such as "12.5"
    // is added.
    bool ok = false;
    const double value = pipeline.value(index).toDouble(&ok);
    if (ok)
        m_sum.add(value);
}

QString TextElement::pageCountText(int pageCount) const
{
    return m_format.isEmpty() ? QString::number(pageCount) : m_format.formatNumber(pageCount);
}

// Appends straight to `out` and returns whether the text is a number, which decides how render()
// treats one that is too wide.
bool TextElement::appendText(const RenderContext &ctx, QString &out)
{
    switch (m_source) {
    case Source::Label:
        out += m_text;
        break;
    case Source::Field: {
        const Pipeline *pipeline = m_pipeline ? m_pipeline : ctx.pipeline;
        const int index = pipeline ? fieldIndex(*pipeline) : -1;
        if (index < 0)
            break;
        const QVariant &value = pipeline->value(index);
        m_format.appendTo(out, value);
        return isNumber(value);
    }
    case Source::Sum:
        m_format.appendNumber(out, m_sum.value());
        return true;
    case Source::PageNumber:
        if (m_format.isEmpty())
            out += QString::number(ctx.pageNumber);
        else
            m_format.appendNumber(out, ctx.pageNumber);
        return true;
    case Source::PageCount:
        break;
    case Source::PrintDate:
        if (m_format.isEmpty())
            DisplayFormat(base::formatSettings().shortDateFormat)
                .appendDateTime(out, ctx.printDateTime);
        else
            m_format.appendDateTime(out, ctx.printDateTime);
        break;
    }
    return false;
}

// Looks for a smaller size at which the text fits, in quarter-point steps. A 10 pt text 25 mm wide
// in a 20 mm box starts at 8 pt, then tries 7.75 and so on. Returns -1 when nothing down to
// minNumberPoints fits.
int TextElement::fittingFont(RenderContext &ctx, QStringView text, double width,
                             double boxWidth) const
{
    if (!ctx.fonts || boxWidth <= 0)
        return -1;
    TextMetrics &metrics = TextMetrics::instance();
    Font smaller = m_font;
    // Widths grow with the size, so the proportional size is where the search starts.
    smaller.size = std::floor(m_font.size * boxWidth / width * 4) / 4;
    // Rounding down may not shrink a size that is off the quarter steps by enough: 10.1 pt could
    // start at 10, and this makes it 9.85.
    smaller.size = std::min(smaller.size, m_font.size - 0.25);
    for (; smaller.size >= minNumberPoints; smaller.size -= 0.25) {
        if (metrics.width(smaller, text) <= boxWidth)
            return fontIndexIn(*ctx.fonts, smaller);
    }
    return -1;
}

double TextElement::render(RenderContext &ctx, BandOutput &out, double dx, double dy)
{
    const QRectF box = m_box.translated(dx, dy);
    const qsizetype start = out.text.size();
    const bool number = appendText(ctx, out.text);
    const QStringView text = QStringView(out.text).mid(start);
    if (text.isEmpty() && m_source != Source::PageCount)
        return box.height();

    if (m_wordWrap) {
        // The text is a view into out.text, so it must be copied before the buffer is cut back.
        const QString memo = text.toString();
        out.text.truncate(start);
        TextMetrics &metrics = TextMetrics::instance();
        const double lineHeight = metrics.lineHeight(m_font);
        const QStringList lines = metrics.wrap(m_font, memo, box.width());
        for (int i = 0; i < lines.size(); ++i) {
            const double top = box.y() + i * lineHeight;
            if (!lines[i].isEmpty()) {
                out.addText(QRectF(box.x(), top, box.width(), lineHeight), m_align, m_fontIndex,
                            lines[i], DisplayItem::NoClip);
            }
            // Each line top after the first is recorded as a split: three 4 mm lines from y = 10
            // give 14 and 18. Blank lines count too, though they draw nothing.
            if (i > 0 && ctx.nesting == 0)
                out.splits.push_back(float(top));
        }
        return std::max(box.height(), lines.size() * lineHeight);
    }

    std::uint8_t flags = 0;
    double left = box.x();
    double top = box.y();
    double width = box.width();
    std::uint16_t font = m_fontIndex;
    if (number && !m_autoSize) {
        flags |= DisplayItem::NoClip;
        TextMetrics &metrics = TextMetrics::instance();
        const double needed = metrics.width(m_font, text);
        if (needed > width + fitToleranceMm) {
            const int smaller = fittingFont(ctx, text, needed, width);
            if (smaller >= 0) {
                font = std::uint16_t(smaller);
                // Moves the smaller text down by the difference in ascent, keeping its baseline
                // level with full-size neighbours.
                top += metrics.ascent(m_font) - metrics.ascent((*ctx.fonts)[font]);
            } else {
                // Must come before the truncation below, because the reported text is still read
                // from the buffer.
                if (ctx.overflow) {
                    (*ctx.overflow)({ctx.pageNumber, m_fieldName, m_source == Source::Sum,
                                     m_pipeline ? m_pipeline : ctx.pipeline, text.toString()});
                }
                out.text.truncate(start);
                out.text += overflowMark();
            }
        }
    }
    // The box takes the text's width. With a box from 10 to 40 and a 36 mm text, right alignment
    // that grows leftwards starts at 4 and centring at 7.
    if (m_autoSize && m_source != Source::PageCount) {
        width = TextMetrics::instance().width(m_font, text);
        if (m_align == Align::Right && m_growsLeftwards)
            left = box.right() - width;
        else if (m_align == Align::Center)
            left = box.center().x() - width / 2;
        flags |= DisplayItem::NoClip;
    }
    if (m_source == Source::PageCount) {
        flags |= DisplayItem::PendingPageCount;
        // Records the index the run is about to get, so this has to precede addTextRun().
        out.pending.emplace_back(std::uint32_t(out.items.size()), this);
    }
    out.addTextRun(QRectF(left, top, width, box.height()), m_align, font, start, flags);
    return box.height();
}

// The line is moved inwards by half the pen so that its stroke stays inside the box: a 1 pt pen is
// about 0.35 mm, which puts a top line about 0.18 mm below the edge.
double LineElement::render(RenderContext &, BandOutput &out, double dx, double dy)
{
    const double pen = pointsToMm(m_weight);
    const double half = pen / 2;
    const QRectF b = m_box.translated(dx, dy);
    switch (m_edge) {
    case Edge::Top:
        out.addLine({b.left(), b.top() + half}, {b.right(), b.top() + half}, pen);
        break;
    case Edge::Bottom:
        out.addLine({b.left(), b.bottom() - half}, {b.right(), b.bottom() - half}, pen);
        break;
    case Edge::Left:
        out.addLine({b.left() + half, b.top()}, {b.left() + half, b.bottom()}, pen);
        break;
    case Edge::Right:
        out.addLine({b.right() - half, b.top()}, {b.right() - half, b.bottom()}, pen);
        break;
    }
    return m_box.height();
}

double RectElement::render(RenderContext &, BandOutput &out, double dx, double dy)
{
    const double pen = pointsToMm(m_weight);
    const double half = pen / 2;
    // Insetting all four sides by half the pen keeps the outline within the box: a 1 mm pen in a
    // 20 by 10 mm box gives a 19 by 9 mm rectangle.
    out.addRect(m_box.translated(dx, dy).adjusted(half, half, -half, -half), pen);
    return m_box.height();
}

} // namespace report
