/*
 * Turns a report's rows into finished pages through a small state machine: one setup step, one
 * step per row, then a closing step. Bands are rendered into a BandOutput first, then either
 * placed on the open page at once or held until their group ends. The open page gathers in
 * m_pageItems and m_pageText and reaches the document's store only when it closes, so the page
 * being built is numbered one above the completed pages. Items waiting for the page count are
 * filled in last, when that count is final.
 */
#include "Generator.h"

#include "Pipeline.h"
#include "Report.h"
#include "ReportError.h"

namespace report {

namespace {
// Slack for comparing positions summed in float, so that rounding does not push a band that
// exactly fills the space onto the next page.
constexpr float epsilon = 0.001f; // millimetres
}

Generator::Generator(Report &report) : m_report(report)
{
    m_doc.paperSize = report.pageSize();
}

void Generator::produceUntil(int pages)
{
    // m_usesPageCount is known only after the first step; once set, the loop runs to the end,
    // since the total exists only then. One step can close several pages, so more than `pages` may
    // be complete on return.
    while (m_stage != Stage::Done && (m_usesPageCount || completedPages() < pages))
        step();
}

void Generator::produceAll()
{
    while (m_stage != Stage::Done)
        step();
}

void Generator::step()
{
    switch (m_stage) {
    case Stage::Start:
        start();
        break;
    case Stage::Rows:
        if (!m_ctx.pipeline || m_ctx.pipeline->atEnd())
            finish();
        else
            processRow();
        break;
    case Stage::Done:
        break;
    }
}

void Generator::start()
{
    m_ctx.printDateTime = QDateTime::currentDateTime();
    m_ctx.fonts = &m_doc.fonts;
    m_ctx.overflow = m_report.onOverflow ? &m_report.onOverflow : nullptr;
    // Runs before the bands are prepared, so that preparation sees whatever the hook changed in
    // them.
    if (m_report.beforePrint)
        m_report.beforePrint(m_report);

    PrepareContext prepare;
    prepare.fonts = &m_doc.fonts;
    prepare.sums = &m_sums;
    prepare.width = m_report.printableWidth();
    prepareBand(m_report.pageHeader(), prepare);
    prepareBand(m_report.detail(), prepare);
    prepareBand(m_report.summary(), prepare);
    prepareBand(m_report.pageFooter(), prepare);
    for (const auto &group : m_report.groups()) {
        prepareBand(group->header(), prepare);
        prepareBand(group->footer(), prepare);
    }
    m_usesPageCount = prepare.usesPageCount;

    Pipeline *pipeline = m_report.pipeline();
    if (pipeline)
        pipeline->first();
    if ((!pipeline || pipeline->atEnd()) &&
        m_report.noDataBehaviour() == NoDataBehaviour::BlankPage) {
        m_doc.pages.emplace_back();
        m_stage = Stage::Done;
        return;
    }
    m_ctx.pipeline = pipeline;
    for (const auto &group : m_report.groups()) {
        const int index = pipeline ? pipeline->fieldIndex(group->breakField()) : -1;
        // A missing break field matters only when there are rows to compare; without rows the -1
        // is stored and never read.
        if (index < 0 && pipeline && !pipeline->atEnd()) {
            throw ReportError(QStringLiteral("O campo %1 do grupo não existe nos dados %2.")
                                  .arg(group->breakField(), pipeline->name()));
        }
        m_breakFields.push_back(index);
    }
    m_stage = Stage::Rows;
}

void Generator::processRow()
{
    Pipeline &rows = *m_ctx.pipeline;
    const auto &groups = m_report.groups();
    const int groupCount = int(groups.size());
    for (int g = m_firstOpenGroup; g < groupCount; ++g) {
        if (m_keptGroup < 0 && groups[g]->keepTogether())
            m_keptGroup = g;
        emitBand(groups[g]->header());
    }
    // Added after the headers and before the detail: a total in a group header leaves this row
    // out, one in the detail counts it.
    for (TextElement *sum : m_sums)
        sum->accumulate(rows);
    emitBand(m_report.detail());

    // Groups from endLevel inward close after this row.
    int endLevel = groupCount;
    if (rows.isLast()) {
        endLevel = 0;
    } else {
        // The outermost changed field closes its group and those inside it, even where the inner
        // values are equal. With three groups and a change in group 1, endLevel is 1: footers 2
        // and 1 print, and the next row starts with headers 1 and 2.
        for (int g = 0; g < groupCount; ++g) {
            if (rows.value(m_breakFields[g]) != rows.nextValue(m_breakFields[g])) {
                endLevel = g;
                break;
            }
        }
    }
    for (int g = groupCount - 1; g >= endLevel; --g) {
        emitBand(groups[g]->footer());
        if (g == m_keptGroup) {
            placeKept();
            m_keptGroup = -1;
        }
    }
    m_firstOpenGroup = endLevel;
    rows.next();
}

void Generator::finish()
{
    if (m_keptGroup >= 0) {
        placeKept();
        m_keptGroup = -1;
    }
    emitBand(m_report.summary());
    if (m_pageOpen)
        closePage();
    if (m_doc.pages.empty()) {
        openPage();
        closePage();
    }
    resolvePageCounts();
    m_stage = Stage::Done;
}

void Generator::emitBand(Band &band)
{
    const bool kept = m_keptGroup >= 0;
    if (kept && m_keptCount == m_kept.size())
        m_kept.emplace_back();
    BandOutput &out = kept ? m_kept[m_keptCount] : m_band;
    out.clear();
    m_ctx.pageNumber = int(m_doc.pages.size()) + 1;
    out.height = float(renderBand(band, m_ctx, out, m_report.margins().left, 0));
    // An empty band takes no room and no slot: m_keptCount stays, and the next kept band reuses
    // the same entry.
    if (out.isEmpty())
        return;
    out.settleSplits();
    if (kept)
        ++m_keptCount;
    else
        place(out);
}

void Generator::place(const BandOutput &out)
{
    float from = 0;
    for (;;) {
        if (!m_pageOpen)
            openPage();
        const float remaining = out.height - from;
        const float space = m_bodyBottom - m_y;
        if (remaining <= space + epsilon) {
            append(out, from, out.height, true, m_y);
            m_y += remaining;
            m_bodyEmpty = false;
            return;
        }
        float split = -1;
        // With splits at 12, 24 and 36, a height of 50 and 30 left, 24 is chosen and the remaining
        // 26 go on to the next page. Requiring s beyond `from` makes each split advance, so the
        // loop cannot repeat one.
        for (float s : out.splits) {
            if (s > from + epsilon && s - from <= space + epsilon)
                split = s;
        }
        if (split > 0) {
            append(out, from, split, false, m_y);
            from = split;
            m_bodyEmpty = false;
            closePage();
            continue;
        }
        if (m_bodyEmpty) {
            // Taller than an empty page and nowhere to split: it runs over the footer.
            append(out, from, out.height, true, m_y);
            m_y += remaining;
            m_bodyEmpty = false;
            return;
        }
        closePage();
    }
}

void Generator::placeKept()
{
    if (m_keptCount == 0)
        return;
    if (!m_pageOpen)
        openPage();
    float total = 0;
    for (size_t i = 0; i < m_keptCount; ++i)
        total += m_kept[i].height;
    const bool fitsHere = total <= m_bodyBottom - m_y + epsilon;
    const bool fitsOnAPage = total <= m_bodyBottom - m_bodyTop + epsilon;
    // An empty body gains nothing from a new page, and a group taller than a whole body would be
    // divided anyway, so both start where they are.
    if (!m_bodyEmpty && !fitsHere && fitsOnAPage)
        closePage();
    for (size_t i = 0; i < m_keptCount; ++i)
        place(m_kept[i]);
    m_keptCount = 0;
}

void Generator::openPage()
{
    m_pageItems.clear();
    m_pageText.clear();
    m_pageOpen = true;
    m_ctx.pageNumber = int(m_doc.pages.size()) + 1;
    const Margins &margins = m_report.margins();
    Band &header = m_report.pageHeader();
    Band &footer = m_report.pageFooter();
    m_pageBand.clear();
    m_pageBand.height = float(renderBand(header, m_ctx, m_pageBand, margins.left, 0));
    append(m_pageBand, 0, 0, true, float(margins.top));
    m_y = float(margins.top) + m_pageBand.height;
    m_bodyTop = m_y;
    // The footer's room is set aside from its set height before it is rendered; closePage() later
    // prints it from this line down.
    m_bodyBottom = float(m_doc.paperSize.height() - margins.bottom -
                         (footer.isVisible() ? footer.height() : 0));
    m_bodyEmpty = true;
}

void Generator::closePage()
{
    m_ctx.pageNumber = int(m_doc.pages.size()) + 1;
    m_pageBand.clear();
    m_pageBand.height =
        float(renderBand(m_report.pageFooter(), m_ctx, m_pageBand, m_report.margins().left, 0));
    append(m_pageBand, 0, 0, true, m_bodyBottom);
    m_doc.pages.push_back(keepPage(m_pageItems, m_pageText));
    m_pageOpen = false;
}

void Generator::releasePagesBefore(int index)
{
    index = std::min(index, completedPages());
    if (m_usesPageCount || index <= m_releasedPages)
        return;
    for (int i = m_releasedPages; i < index; ++i)
        m_doc.pages[i] = Page{};
    m_releasedPages = index;
    // keepPage() stores a page's items before its text, so the first item of the oldest page still
    // held marks where its memory begins; a page without items is marked by its text.
    const void *oldestNeeded = nullptr; // null: only what the open page will take
    for (int i = index; i < completedPages() && !oldestNeeded; ++i) {
        const Page &page = m_doc.pages[i];
        oldestNeeded =
            !page.items.empty() ? static_cast<const void *>(page.items.data()) : page.text.utf16();
    }
    m_doc.store->releaseBefore(oldestNeeded);
}

Page Generator::keepPage(const std::vector<DisplayItem> &items, const std::vector<char16_t> &text)
{
    PageStore &store = *m_doc.store;
    Page page;
    page.items = store.keep(std::span<const DisplayItem>(items));
    const auto characters = store.keep(std::span<const char16_t>(text));
    page.text = QStringView(characters.data(), qsizetype(characters.size()));
    return page;
}

void Generator::append(const BandOutput &out, float from, float to, bool rest, float pageY)
{
    const float shift = pageY - from;
    for (size_t i = 0; i < out.items.size(); ++i) {
        const DisplayItem &item = out.items[i];
        const float top = item.top();
        // An item goes with the part its top falls in, so one that starts above the split and
        // reaches past it is not repeated on the next page.
        if (top < from - epsilon || (!rest && top >= to - epsilon))
            continue;
        DisplayItem &copy = m_pageItems.emplace_back(item);
        copy.y += shift;
        if (copy.kind == DisplayItem::Kind::Text) {
            // textStart counts from the start of the band's text, so it is rebased to where the
            // characters land in the page's text.
            copy.textStart = std::uint32_t(m_pageText.size());
            const auto *text =
                reinterpret_cast<const char16_t *>(out.text.constData()) + item.textStart;
            m_pageText.insert(m_pageText.end(), text, text + item.textLength);
        }
        if (copy.flags & DisplayItem::PendingPageCount) {
            for (const auto &[index, element] : out.pending) {
                if (index == i) {
                    // Remembered by page and index, not by address: the vector may move its items
                    // as it grows, and closing the page copies them.
                    m_pending.emplace_back(int(m_doc.pages.size()),
                                           std::uint32_t(m_pageItems.size() - 1), element);
                }
            }
        }
    }
}

void Generator::resolvePageCounts()
{
    const int count = int(m_doc.pages.size());
    for (size_t i = 0; i < m_pending.size();) {
        // Pages keep their lists in the store: copy, fill in, store again.
        const int pageIndex = std::get<0>(m_pending[i]);
        Page &page = m_doc.pages[pageIndex];
        std::vector<DisplayItem> items(page.items.begin(), page.items.end());
        std::vector<char16_t> text(page.text.utf16(), page.text.utf16() + page.text.size());
        // Entries of one page lie together, since append() records them under a page count that
        // never falls; each page is therefore copied and stored again only once.
        for (; i < m_pending.size() && std::get<0>(m_pending[i]) == pageIndex; ++i) {
            DisplayItem &item = items[std::get<1>(m_pending[i])];
            const QString number = std::get<2>(m_pending[i])->pageCountText(count);
            // The number goes at the end of the text, so the offsets of the page's other items
            // stay valid whatever its length.
            item.textStart = std::uint32_t(text.size());
            item.textLength = std::uint16_t(number.size());
            item.flags &= ~DisplayItem::PendingPageCount;
            const auto *digits = reinterpret_cast<const char16_t *>(number.constData());
            text.insert(text.end(), digits, digits + number.size());
        }
        page = keepPage(items, text);
    }
    m_pending.clear();
}

} // namespace report
