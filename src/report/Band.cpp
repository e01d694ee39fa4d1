/*
 * Finds elements by name and builds the common kinds. Each adder creates its element, hands it to
 * add(), which makes the band its owner, and returns a reference for further settings; that
 * reference stays valid while more elements are added, because they sit behind unique_ptr.
 */
#include "Band.h"

#include "SubReport.h"

namespace report {

// Searches in the order of adding, so of several elements with one name the first is found.
Element *Band::element(const QString &name) const
{
    for (const auto &element : m_elements) {
        if (element->name() == name)
            return element.get();
    }
    return nullptr;
}

TextElement &Band::addLabel(const QString &text, const QRectF &box, const Font &font, Align align)
{
    return add(std::make_unique<TextElement>(TextElement::Source::Label, text, box, font, align));
}

TextElement &Band::addField(const QString &field, const QRectF &box, const Font &font, Align align,
                            const QString &format)
{
    auto &element =
        add(std::make_unique<TextElement>(TextElement::Source::Field, field, box, font, align));
    element.setDisplayFormat(format);
    return element;
}

TextElement &Band::addSum(const QString &field, const QRectF &box, const Font &font, Align align,
                          const QString &format)
{
    auto &element =
        add(std::make_unique<TextElement>(TextElement::Source::Sum, field, box, font, align));
    element.setDisplayFormat(format);
    return element;
}

TextElement &Band::addMemo(const QString &field, const QRectF &box, const Font &font, Align align)
{
    // A memo is a field with word wrap; it passes no format, so addField's empty default applies.
    auto &element = addField(field, box, font, align);
    element.setWordWrap(true);
    return element;
}

TextElement &Band::addSystemVariable(TextElement::Source source, const QRectF &box,
                                     const Font &font, Align align, const QString &format)
{
    // No field is named here, so the string that holds the label or field name elsewhere is empty.
    auto &element = add(std::make_unique<TextElement>(source, QString(), box, font, align));
    element.setDisplayFormat(format);
    return element;
}

LineElement &Band::addLine(const QRectF &box, LineElement::Edge edge, double weight)
{
    return add(std::make_unique<LineElement>(box, edge, weight));
}

RectElement &Band::addRect(const QRectF &box, double weight)
{
    return add(std::make_unique<RectElement>(box, weight));
}

SubReport &Band::addSubReport(Pipeline *pipeline, double y, double height)
{
    return add(std::make_unique<SubReport>(pipeline, y, height));
}

} // namespace report
