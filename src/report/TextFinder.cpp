/*
 * Compares texts through a table holding the folded form of each of the 65,536 UTF-16 units, so
 * page texts need no folded copy. setText() folds the needle once and comes before a search;
 * findIn() walks the pages and findInPage() tries each start position within an item.
 */
#include "TextFinder.h"

#include <array>
#include <memory>

namespace report {

namespace {

char16_t foldChar(char16_t c)
{
    QChar ch(c);
    if (ch.isSurrogate())
        return c;
    // Canonical decompositions start with the base letter: "Ç" is "C" and a cedilla.
    for (int guard = 0; guard < 4 && ch.decompositionTag() == QChar::Canonical; ++guard) {
        // One step may leave an accent on the base letter: "ế" gives "ê" first and "e" on the
        // second pass.
        const QString parts = ch.decomposition();
        if (parts.isEmpty() || parts.at(0).isSurrogate())
            break;
        ch = parts.at(0);
    }
    return ch.toCaseFolded().unicode();
}

// Every UTF-16 unit folded, built once: the search looks each character up here.
const char16_t *foldTable()
{
    static const std::unique_ptr<std::array<char16_t, 0x10000>> table = [] {
        auto t = std::make_unique<std::array<char16_t, 0x10000>>();
        for (int c = 0; c < 0x10000; ++c)
            (*t)[c] = foldChar(char16_t(c));
        return t;
    }();
    return table->data();
}

} // namespace

QString TextFinder::fold(QStringView text)
{
    const char16_t *table = foldTable();
    QString folded(text.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(folded.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = table[text[i].unicode()];
    return folded;
}

void TextFinder::setText(QStringView text)
{
    m_text = text.toString();
    m_folded = fold(text);
}

void TextFinder::findIn(const std::vector<Page> &pages, int first, int last,
                        std::vector<Match> &matches) const
{
    for (int p = std::max(first, 0); p < last && p < int(pages.size()); ++p)
        findInPage(pages[p], p, matches);
}

void TextFinder::findInPage(const Page &page, int pageIndex, std::vector<Match> &matches) const
{
    const qsizetype m = m_folded.size();
    if (m == 0)
        return;
    const char16_t *table = foldTable();
    const auto *needle = reinterpret_cast<const char16_t *>(m_folded.constData());
    const auto *text = reinterpret_cast<const char16_t *>(page.text.data());
    for (size_t index = 0; index < page.items.size(); ++index) {
        const DisplayItem &item = page.items[index];
        if (item.kind != DisplayItem::Kind::Text || item.textLength < m)
            continue;
        const char16_t *chars = text + item.textStart;
        // The last start that leaves room for the needle: 3 characters in a text of 5 can start at
        // 0, 1 or 2.
        const qsizetype last = item.textLength - m;
        for (qsizetype i = 0; i <= last; ++i) {
            if (table[chars[i]] != needle[0])
                continue;
            qsizetype j = 1;
            while (j < m && table[chars[i + j]] == needle[j])
                ++j;
            if (j < m)
                continue;
            matches.push_back({pageIndex, int(index), int(i), int(m)});
            // Together with the loop's ++i this resumes just past the match: "aa" in "aaaa" is
            // found at 0 and 2, not at 1.
            i += m - 1;
        }
    }
}

int stepMatch(int current, int count, bool forwards)
{
    if (count <= 0)
        return -1;
    // A position outside the list, as when a new search found fewer matches, starts again from an
    // end.
    if (current < 0 || current >= count)
        return forwards ? 0 : count - 1;
    // Adding count first keeps the remainder from going negative: backwards from 0 of 5 gives (0 +
    // 4) % 5 = 4.
    return forwards ? (current + 1) % count : (current + count - 1) % count;
}

} // namespace report
