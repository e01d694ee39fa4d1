/*
 * Prints a child list inside a parent band. prepare() has to run before render(): it hands m_sums
 * to the three bands as the place for their sums, and render() resets those, feeds them row by row
 * while placing cells, and returns the height used.
 */
#include "SubReport.h"

#include "Pipeline.h"
#include "Render.h"

namespace report {

SubReport::SubReport(Pipeline *pipeline, double y, double height)
    : Element(QRectF(0, y, 0, height)), m_pipeline(pipeline)
{}

void SubReport::setColumns(const std::vector<double> &lefts, double width)
{
    m_columnLefts = lefts.empty() ? std::vector<double>{0.0} : lefts;
    m_columnWidth = width;
}

void SubReport::prepare(PrepareContext &ctx)
{
    m_box.setWidth(ctx.width);
    m_sums.clear();
    PrepareContext inner = ctx;
    inner.sums = &m_sums;
    prepareBand(m_title, inner);
    prepareBand(m_detail, inner);
    prepareBand(m_summary, inner);
    // Only the page-count flag goes back to the parent; the sums stay in m_sums, apart from those
    // of the parent's context.
    ctx.usesPageCount = inner.usesPageCount;
}

double SubReport::render(RenderContext &ctx, BandOutput &out, double dx, double dy)
{
    if (!m_pipeline)
        return 0;
    Pipeline &rows = *m_pipeline;
    rows.first(Pipeline::Cursor::Direct);
    if (rows.atEnd())
        return 0;

    RenderContext inner = ctx;
    inner.pipeline = &rows;
    inner.nesting = ctx.nesting + 1;
    for (TextElement *sum : m_sums)
        sum->resetSum();

    const double left = dx + m_box.x();
    const double top = dy + m_box.y();
    double y = top + renderBand(m_title, inner, out, left, top);
    const int columns = int(m_columnLefts.size());
    int column = 0;
    double lineHeight = 0;
    auto endLine = [&] {
        y += lineHeight;
        // Break positions are recorded only at nesting 0; a deeper list just adds to the height.
        if (ctx.nesting == 0)
            out.splits.push_back(float(y));
        column = 0;
        lineHeight = 0;
    };
    for (; !rows.atEnd(); rows.next()) {
        for (TextElement *sum : m_sums)
            sum->accumulate(rows);
        const double height = renderBand(m_detail, inner, out, left + m_columnLefts[column], y);
        if (height <= 0)
            continue; // a hidden cell takes no place
        lineHeight = std::max(lineHeight, height);
        if (++column == columns)
            endLine();
    }
    // The last line may be partly filled: 8 cells in 3 columns leave 2, whose height still counts.
    if (column > 0)
        endLine();
    y += renderBand(m_summary, inner, out, left, y);
    return y - top;
}

} // namespace report
