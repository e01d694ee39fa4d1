#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace report {

enum class Align : std::uint8_t { Left, Right, Center };

// A font by family, size in points and style. "Arial" prints as Liberation Sans, which has the
// same metrics, where Arial itself is not installed.
struct Font
{
    enum Style { Regular = 0, Bold = 1, Italic = 2, Underline = 4 };

    QString family = QStringLiteral("Arial");
    double size = 10;
    int style = Regular;

    QFont toQFont() const;
    bool operator==(const Font &other) const = default;
};

// One positioned primitive of a page, in millimetres from the paper's top-left corner. Kept
// small because a long report holds millions of them.
struct DisplayItem
{
    enum class Kind : std::uint8_t { Text, Line, Rect };
    enum Flag : std::uint8_t {
        NoClip = 1,          // the box was fitted to the text (auto-size, memo lines)
        PendingPageCount = 2 // text filled in once the page count is known
    };

    Kind kind = Kind::Text;
    Align align = Align::Left;
    std::uint8_t flags = 0;
    std::uint16_t font = 0;       // Text: index into Document::fonts
    std::uint16_t textLength = 0; // Text: characters in Page::text from textStart
    float x = 0, y = 0;           // Text and Rect: box; Line: from (x, y) to (x + w, y + h)
    float w = 0, h = 0;
    union {
        std::uint32_t textStart = 0; // Text
        float pen;                   // Line and Rect: pen width in millimetres
    };

    QRectF box() const { return QRectF(x, y, w, h); }
    float top() const { return h < 0 ? y + h : y; }
};

// Memory for finished pages: large blocks handed out in order and freed together. Blocks ask
// the system for huge pages, because touching tens of megabytes of display lists 4 KB at a
// time costs more than building them.
class PageStore
{
public:
    PageStore() = default;
    ~PageStore();
    PageStore(const PageStore &) = delete;
    PageStore &operator=(const PageStore &) = delete;

    template <class T> std::span<const T> keep(std::span<const T> data)
    {
        if (data.empty())
            return {};
        T *copy = static_cast<T *>(allocate(data.size_bytes(), alignof(T)));
        std::memcpy(static_cast<void *>(copy), data.data(), data.size_bytes());
        return {copy, data.size()};
    }
    // Frees the blocks wholly before the one holding `address` (all but the newest block when
    // null): what was kept there must be needed no more.
    void releaseBefore(const void *address);

private:
    void *allocate(size_t bytes, size_t alignment);

    std::vector<std::pair<void *, size_t>> m_blocks;
    char *m_next = nullptr;
    size_t m_left = 0;
};

// One page as a display list; the texts of all runs share one buffer.
struct Page
{
    std::span<const DisplayItem> items;
    QStringView text;

    QStringView textOf(const DisplayItem &item) const
    {
        return text.mid(item.textStart, item.textLength);
    }
};

// What a report produced: its pages and what painting them needs. Copies share the storage.
struct Document
{
    QSizeF paperSize; // millimetres, as the paper lies (landscape: wider than high)
    std::vector<Font> fonts;
    std::vector<Page> pages;
    std::shared_ptr<PageStore> store = std::make_shared<PageStore>();
};

// The resolution texts are measured at. Fonts come in whole pixels at any resolution, so a
// device draws texts at this one and scales them, or a size a little smaller on paper could
// come out a whole pixel smaller, or not smaller at all, on a screen.
inline constexpr double layoutDpi = 1200;

// Text measures in millimetres, independent of any output device: taken at layoutDpi without
// hinting, so the layout is the same on screen, printer and PDF.
// What the devices forgive before they clip: a text this many millimetres wider than its box
// still fits it.
inline constexpr double fitToleranceMm = 0.05;

class TextMetrics
{
public:
    static TextMetrics &instance();
    ~TextMetrics();

    double width(const Font &font, QStringView text);
    double ascent(const Font &font);
    double lineHeight(const Font &font);
    // Lines of `text` wrapped at word boundaries (or anywhere for a too-long word) to `width`.
    QStringList wrap(const Font &font, const QString &text, double width);

private:
    TextMetrics() = default;
    struct Entry;
    Entry &entry(const Font &font);
    std::vector<std::pair<Font, std::unique_ptr<Entry>>> m_entries;
};

constexpr double pointsToMm(double points)
{
    return points * 25.4 / 72.0;
}

} // namespace report
