#pragma once

#include "DisplayList.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace report {

// Finds a text in the display lists of produced pages, without regard to case and accents, so
// that "picanha" finds "PICANHA" and "cafe" finds "Café". The pages are read as they are, never
// painted: a search over 1,500 pages reads their texts once.
//
// A match lies inside one text element. A text that the layout split across two elements
// (two columns, a memo's two lines) is not found as one.
class TextFinder
{
public:
    struct Match
    {
        int page = 0;   // 0-based
        int item = 0;   // index into the page's items
        int start = 0;  // first character within the item's text
        int length = 0; // characters

        bool operator==(const Match &other) const = default;
    };

    // The form a text is compared in: each character without its accents, case-folded. One
    // character in, one out, so positions in the folded text are positions in the original.
    static QString fold(QStringView text);

    // The text to look for; matching is on its folded form. An empty text finds nothing.
    void setText(QStringView text);
    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_folded.isEmpty(); }

    // Appends the matches of pages [first, last) of `pages`, in page order and, within a page,
    // in the order of the page's items; matches within one item do not overlap.
    void findIn(const std::vector<Page> &pages, int first, int last,
                std::vector<Match> &matches) const;
    void findInPage(const Page &page, int pageIndex, std::vector<Match> &matches) const;

private:
    QString m_text;
    QString m_folded;
};

// The position among `count` matches after `current` (forwards) or before it, wrapping at the
// ends; -1 when there are none. From -1 forwards gives the first match, backwards the last.
int stepMatch(int current, int count, bool forwards);

} // namespace report
