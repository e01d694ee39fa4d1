#pragma once

#include "DisplayList.h"

#include <optional>

namespace report {

class Report;

// Runs a report and keeps its display lists, so tests can ask what stands where on a page.
class RecordingDevice
{
public:
    struct Text
    {
        int page = 0; // 0-based
        QString text;
        QRectF box; // millimetres from the paper's top-left corner
        Align align = Align::Left;
        Font font;
        double inkLeft = 0; // where the glyphs start and end inside the box
        double inkRight = 0;
    };

    void print(Report &report); // a fresh run, every page

    const Document &document() const { return m_doc; }
    int pageCount() const { return int(m_doc.pages.size()); }
    std::vector<Text> texts(int page) const;
    std::vector<Text> findAll(const QString &text) const;               // on every page, in order
    std::optional<Text> find(const QString &text, int page = -1) const; // -1: any page
    std::vector<DisplayItem> items(int page, DisplayItem::Kind kind) const;

private:
    Text textOf(int page, const DisplayItem &item) const;

    Document m_doc;
};

} // namespace report
