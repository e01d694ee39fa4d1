#pragma once

#include "DisplayFormat.h"
#include "DisplayList.h"
#include "base/DecimalSum.h"

#include <QRectF>
#include <QString>

namespace report {

class Pipeline;
struct BandOutput;
struct PrepareContext;
struct RenderContext;

// Something printed in a band, placed by a box in millimetres from the band's top-left corner
// (the band's left is the page's left margin).
class Element
{
public:
    explicit Element(const QRectF &box) : m_box(box) {}
    virtual ~Element() = default;
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QRectF &box() const { return m_box; }
    void setBox(const QRectF &box) { m_box = box; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // An element that can grow makes its band as tall as it needs; one that can split lets a
    // page break fall inside it.
    virtual bool canGrow() const { return false; }
    virtual bool canSplit() const { return false; }

    virtual void prepare(PrepareContext &) {}
    // Prints the element with its band's top-left at (dx, dy); returns its printed height.
    virtual double render(RenderContext &ctx, BandOutput &out, double dx, double dy) = 0;

protected:
    QRectF m_box;

private:
    QString m_name;
    bool m_visible = true;
};

// Every kind of text: a label, a data field, a total, a memo (word-wrapped, growing its band)
// and the system variables.
//
// A number never loses a digit to its box: a plant's totals outgrow columns sized for the usual
// figures, and a number cut at the edge reads as a smaller, believable one. One that fits (within
// a twentieth of a millimetre) prints as it always has. One that does not prints in the same
// font made smaller, in quarter points, until it fits, down to minNumberPoints, on the same
// baseline; below that, overflowMark() takes its place and the report's onOverflow hears of it.
// Numbers are never clipped by a device. Other texts are clipped at their box as before.
class TextElement : public Element
{
public:
    enum class Source {
        Label,      // text()
        Field,      // the field fieldName() of the current row
        Sum,        // the sum of fieldName() over all rows printed so far
        PageNumber, // the number of the page being printed
        PageCount,  // the number of pages of the report (the whole report is produced first)
        PrintDate   // the date the report is produced, in the short date format
    };

    TextElement(Source source, const QString &textOrField, const QRectF &box, const Font &font,
                Align align = Align::Left);

    static constexpr double minNumberPoints = 5;
    static QString overflowMark() { return QStringLiteral("###"); }

    Source source() const { return m_source; }
    const QString &text() const { return m_text; } // a label's caption
    void setText(const QString &text) { m_text = text; }
    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &fieldName) { m_fieldName = fieldName; }
    // The field's pipeline; without one, the pipeline of the report or sub-report it prints in.
    Pipeline *pipeline() const { return m_pipeline; }
    void setPipeline(Pipeline *pipeline) { m_pipeline = pipeline; }

    const Font &font() const { return m_font; }
    void setFont(const Font &font) { m_font = font; }
    Align alignment() const { return m_align; }
    void setAlignment(Align align) { m_align = align; }
    const DisplayFormat &displayFormat() const { return m_format; }
    void setDisplayFormat(const QString &pattern) { m_format = DisplayFormat(pattern); }

    // The box fitted to the text's width; its left edge stays, or its right edge with
    // growsLeftwards (for right-aligned fields), or its centre for centred text.
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on) { m_autoSize = on; }
    bool growsLeftwards() const { return m_growsLeftwards; }
    void setGrowsLeftwards(bool on) { m_growsLeftwards = on; }
    // A memo: lines wrapped to the box's width, the band growing to hold them all.
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on) { m_wordWrap = on; }

    double sum() const { return m_sum.value(); }
    void resetSum() { m_sum.reset(); }
    void accumulate(const Pipeline &rows); // adds the current row (nulls count as 0)

    QString pageCountText(int pageCount) const;

    bool canGrow() const override { return m_wordWrap; }
    bool canSplit() const override { return m_wordWrap; }
    void prepare(PrepareContext &ctx) override;
    double render(RenderContext &ctx, BandOutput &out, double dx, double dy) override;

private:
    // Appends the text; true when it is a number.
    bool appendText(const RenderContext &ctx, QString &out);
    // The index of the font a number of `width` fits `boxWidth` in, or -1 when none does.
    int fittingFont(RenderContext &ctx, QStringView text, double width, double boxWidth) const;
    int fieldIndex(const Pipeline &pipeline);

    Source m_source;
    QString m_text;
    QString m_fieldName;
    Pipeline *m_pipeline = nullptr;
    Font m_font;
    Align m_align;
    DisplayFormat m_format;
    bool m_autoSize = false;
    bool m_growsLeftwards = false;
    bool m_wordWrap = false;
    base::DecimalSum m_sum; // exact, as the database adds: the total is rounded once
    std::uint16_t m_fontIndex = 0;
    const Pipeline *m_indexedPipeline = nullptr; // field index cached for this pipeline run
    int m_indexedRun = -1;
    int m_fieldIndex = -1;
};

// A line along one edge of its box, with its weight in points; the stroke stays inside the box.
class LineElement : public Element
{
public:
    enum class Edge { Top, Bottom, Left, Right };

    LineElement(const QRectF &box, Edge edge, double weight)
        : Element(box), m_edge(edge), m_weight(weight)
    {}

    Edge edge() const { return m_edge; }
    double weight() const { return m_weight; }
    double render(RenderContext &ctx, BandOutput &out, double dx, double dy) override;

private:
    Edge m_edge;
    double m_weight;
};

// An unfilled rectangle; the stroke stays inside the box.
class RectElement : public Element
{
public:
    RectElement(const QRectF &box, double weight) : Element(box), m_weight(weight) {}

    double weight() const { return m_weight; }
    double render(RenderContext &ctx, BandOutput &out, double dx, double dy) override;

private:
    double m_weight;
};

} // namespace report
