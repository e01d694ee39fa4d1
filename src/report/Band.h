#pragma once

#include "Element.h"

#include <functional>
#include <memory>
#include <vector>

namespace report {

class SubReport;

enum class BandType {
    PageHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    Summary,
    PageFooter,
    Title // of a sub-report
};

// A horizontal strip of a page with its elements. Its height is fixed unless an element grows
// (a memo, a sub-report), which makes the band as tall as that element needs.
class Band
{
public:
    explicit Band(BandType type, double height = 0) : m_type(type), m_height(height) {}
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    BandType type() const { return m_type; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    double height() const { return m_height; }
    void setHeight(double height) { m_height = height; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // Runs each time just before the band prints; it may show or hide elements, change texts,
    // or hide the band itself.
    std::function<void(Band &)> beforePrint;

    const std::vector<std::unique_ptr<Element>> &elements() const { return m_elements; }
    Element *element(const QString &name) const; // nullptr when absent

    template <class T> T &add(std::unique_ptr<T> element)
    {
        T &ref = *element;
        m_elements.push_back(std::move(element));
        return ref;
    }

    TextElement &addLabel(const QString &text, const QRectF &box, const Font &font,
                          Align align = Align::Left);
    TextElement &addField(const QString &field, const QRectF &box, const Font &font,
                          Align align = Align::Left, const QString &format = {});
    TextElement &addSum(const QString &field, const QRectF &box, const Font &font,
                        Align align = Align::Right, const QString &format = {});
    TextElement &addMemo(const QString &field, const QRectF &box, const Font &font,
                         Align align = Align::Left);
    TextElement &addSystemVariable(TextElement::Source source, const QRectF &box, const Font &font,
                                   Align align = Align::Left, const QString &format = {});
    LineElement &addLine(const QRectF &box, LineElement::Edge edge, double weight);
    RectElement &addRect(const QRectF &box, double weight);
    // A sub-report over `pipeline`, across the whole printable width, `y` below the band's top.
    SubReport &addSubReport(Pipeline *pipeline, double y, double height = 0);

private:
    BandType m_type;
    QString m_name;
    double m_height;
    bool m_visible = true;
    std::vector<std::unique_ptr<Element>> m_elements;
};

// Rows that share the value of a field, with a header before them and a footer after them.
// The group breaks whenever the field differs from the previous row. Kept together, a group
// that does not fit on the rest of a page starts on the next one, unless it is taller than a
// page anyway; otherwise it may split anywhere.
class Group
{
public:
    explicit Group(const QString &breakField)
        : m_breakField(breakField), m_header(BandType::GroupHeader), m_footer(BandType::GroupFooter)
    {}

    const QString &breakField() const { return m_breakField; }
    Band &header() { return m_header; }
    Band &footer() { return m_footer; }
    bool keepTogether() const { return m_keepTogether; }
    void setKeepTogether(bool on) { m_keepTogether = on; }

private:
    QString m_breakField;
    Band m_header;
    Band m_footer;
    bool m_keepTogether = false;
};

} // namespace report
