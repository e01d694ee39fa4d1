/*
 * Runs a report to its end and keeps its own copy of the document for later questions. The queries
 * walk the display items of the pages, and textOf() turns a text item into a Text with its font
 * and measured extent. print() must come first, since there are no pages before it.
 */
#include "RecordingDevice.h"

#include "Report.h"

namespace report {

void RecordingDevice::print(Report &report)
{
    report.regenerate();
    // Called for its effect: it produces every page, whereas document() alone holds just those
    // produced so far.
    report.pageCount();
    m_doc = report.document();
}

RecordingDevice::Text RecordingDevice::textOf(int page, const DisplayItem &item) const
{
    Text t;
    t.page = page;
    t.text = m_doc.pages[page].textOf(item).toString();
    t.box = item.box();
    t.align = item.align;
    t.font = m_doc.fonts.at(item.font);
    // The item stores only its box, so the ink is worked out from the measured width. In a box
    // from 10 to 50 mm, a text 10 mm wide spans 10 to 20 left-aligned, 40 to 50 right-aligned and
    // 25 to 35 centred.
    const double width = TextMetrics::instance().width(t.font, t.text);
    switch (item.align) {
    case Align::Left:
        t.inkLeft = t.box.left();
        break;
    case Align::Right:
        t.inkLeft = t.box.right() - width;
        break;
    case Align::Center:
        t.inkLeft = t.box.center().x() - width / 2;
        break;
    }
    t.inkRight = t.inkLeft + width;
    return t;
}

std::vector<RecordingDevice::Text> RecordingDevice::texts(int page) const
{
    std::vector<Text> result;
    // at() throws for a page outside the document.
    for (const DisplayItem &item : m_doc.pages.at(page).items) {
        if (item.kind == DisplayItem::Kind::Text)
            result.push_back(textOf(page, item));
    }
    return result;
}

std::vector<RecordingDevice::Text> RecordingDevice::findAll(const QString &text) const
{
    std::vector<Text> result;
    for (int page = 0; page < pageCount(); ++page) {
        for (const DisplayItem &item : m_doc.pages[page].items) {
            if (item.kind == DisplayItem::Kind::Text && m_doc.pages[page].textOf(item) == text)
                result.push_back(textOf(page, item));
        }
    }
    return result;
}

std::optional<RecordingDevice::Text> RecordingDevice::find(const QString &text, int page) const
{
    for (const Text &t : findAll(text)) {
        if (page < 0 || t.page == page)
            return t;
    }
    return std::nullopt;
}

std::vector<DisplayItem> RecordingDevice::items(int page, DisplayItem::Kind kind) const
{
    std::vector<DisplayItem> result;
    for (const DisplayItem &item : m_doc.pages.at(page).items) {
        if (item.kind == kind)
            result.push_back(item);
    }
    return result;
}

} // namespace report
