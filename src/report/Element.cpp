#include "Element.h"

#include "Pipeline.h"
#include "Render.h"
#include "ReportError.h"
#include "base/FormatSettings.h"

namespace report {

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
    m_indexedPipeline = nullptr;
    if (m_source == Source::Sum) {
        m_sum.reset();
        ctx.sums->push_back(this);
    }
    if (m_source == Source::PageCount)
        ctx.usesPageCount = true;
}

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
    bool ok = false;
    const double value = pipeline.value(index).toDouble(&ok);
    if (ok)
        m_sum.add(value);
}

QString TextElement::pageCountText(int pageCount) const
{
    return m_format.isEmpty() ? QString::number(pageCount) : m_format.formatNumber(pageCount);
}

void TextElement::appendText(const RenderContext &ctx, QString &out)
{
    switch (m_source) {
    case Source::Label:
        out += m_text;
        break;
    case Source::Field: {
        const Pipeline *pipeline = m_pipeline ? m_pipeline : ctx.pipeline;
        const int index = pipeline ? fieldIndex(*pipeline) : -1;
        if (index >= 0)
            m_format.appendTo(out, pipeline->value(index));
        break;
    }
    case Source::Sum:
        m_format.appendNumber(out, m_sum.value());
        break;
    case Source::PageNumber:
        if (m_format.isEmpty())
            out += QString::number(ctx.pageNumber);
        else
            m_format.appendNumber(out, ctx.pageNumber);
        break;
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
}

double TextElement::render(RenderContext &ctx, BandOutput &out, double dx, double dy)
{
    const QRectF box = m_box.translated(dx, dy);
    const qsizetype start = out.text.size();
    appendText(ctx, out.text);
    const QStringView text = QStringView(out.text).mid(start);
    if (text.isEmpty() && m_source != Source::PageCount)
        return box.height();

    if (m_wordWrap) {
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
            if (i > 0 && ctx.nesting == 0)
                out.splits.push_back(float(top));
        }
        return std::max(box.height(), lines.size() * lineHeight);
    }

    std::uint8_t flags = 0;
    double left = box.x();
    double width = box.width();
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
        out.pending.emplace_back(std::uint32_t(out.items.size()), this);
    }
    out.addTextRun(QRectF(left, box.y(), width, box.height()), m_align, m_fontIndex, start, flags);
    return box.height();
}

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
    out.addRect(m_box.translated(dx, dy).adjusted(half, half, -half, -half), pen);
    return m_box.height();
}

} // namespace report
