#pragma once

#include "DisplayList.h"
#include "Render.h"

#include <tuple>
#include <vector>

namespace report {

class Band;
class Report;

// One run of a report: walks the rows, prints bands and flows them onto pages, one step at a
// time so that the first pages exist before the rest are produced.
//
// A step prints one row with the group headers and footers around it. Bands of a group kept
// together wait until the group's footer, then go to the next page when they would not fit on
// the rest of this one but fit on an empty page. A band taller than the space left splits at
// one of its split positions (between memo lines or lines of sub-report cells) when one fits;
// otherwise it starts the next page.
class Generator
{
public:
    explicit Generator(Report &report);

    void produceUntil(int pages); // until `pages` pages are complete or the run ends
    void produceAll();
    bool isComplete() const { return m_stage == Stage::Done; }
    int completedPages() const { return int(m_doc.pages.size()); }
    Document &document() { return m_doc; }
    // Empties pages before `index` and frees their memory where it can (not when pages wait for
    // the page count: those are stored again at the end).
    void releasePagesBefore(int index);

private:
    enum class Stage { Start, Rows, Done };

    void step();
    void start();
    void processRow();
    void finish();
    void emitBand(Band &band);
    void place(const BandOutput &out);
    void placeKept();
    void openPage();
    void closePage();
    // Copies the items of `out` whose top lies in [from, to) (all from `from` on when `rest`)
    // onto the open page, `from` landing at pageY.
    void append(const BandOutput &out, float from, float to, bool rest, float pageY);
    void resolvePageCounts();
    Page keepPage(const std::vector<DisplayItem> &items, const std::vector<char16_t> &text);

    Report &m_report;
    Document m_doc;
    RenderContext m_ctx;
    Stage m_stage = Stage::Start;
    bool m_usesPageCount = false;
    int m_releasedPages = 0;
    std::vector<TextElement *> m_sums;
    std::vector<int> m_breakFields; // field index of each group's break field
    int m_firstOpenGroup = 0;       // groups from here on start at the current row
    int m_keptGroup = -1;           // outermost open group kept together
    std::vector<BandOutput> m_kept; // its bands so far (slots reused)
    size_t m_keptCount = 0;
    BandOutput m_band;     // a band placed as soon as it is printed
    BandOutput m_pageBand; // page header or footer

    bool m_pageOpen = false;
    std::vector<DisplayItem> m_pageItems; // of the open page, stored when it closes
    std::vector<char16_t> m_pageText;
    float m_y = 0;           // where the next band goes on the open page
    float m_bodyTop = 0;     // below the page header
    float m_bodyBottom = 0;  // above the page footer
    bool m_bodyEmpty = true; // nothing placed between header and footer yet
    std::vector<std::tuple<int, std::uint32_t, const TextElement *>> m_pending;
};

} // namespace report
