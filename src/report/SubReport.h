#pragma once

#include "Band.h"

namespace report {

class Pipeline;

// A child report over its own pipeline, printed inside a band: a title band, then one detail
// band per row laid out in columns (rows fill across the columns, left to right, then down),
// then a summary band. It grows its band, and a page may break between its lines of cells.
// With no rows it prints nothing at all.
class SubReport : public Element
{
public:
    SubReport(Pipeline *pipeline, double y, double height);

    Pipeline *pipeline() const { return m_pipeline; }
    void setPipeline(Pipeline *pipeline) { m_pipeline = pipeline; }

    Band &title() { return m_title; }
    Band &detail() { return m_detail; }
    Band &summary() { return m_summary; }

    // Cells of `width` mm at the given left positions (mm from the sub-report's left edge, which
    // is the page's left margin). Without a call: one column across the whole width.
    void setColumns(const std::vector<double> &lefts, double width);
    const std::vector<double> &columnLefts() const { return m_columnLefts; }
    double columnWidth() const { return m_columnWidth; }

    bool canGrow() const override { return true; }
    bool canSplit() const override { return true; }
    void prepare(PrepareContext &ctx) override;
    double render(RenderContext &ctx, BandOutput &out, double dx, double dy) override;

private:
    Pipeline *m_pipeline;
    Band m_title{BandType::Title};
    Band m_detail{BandType::Detail};
    Band m_summary{BandType::Summary};
    std::vector<double> m_columnLefts{0.0};
    double m_columnWidth = 0; // 0: the whole width
    std::vector<TextElement *> m_sums;
};

} // namespace report
