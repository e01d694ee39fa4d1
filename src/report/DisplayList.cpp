#include "DisplayList.h"

#include "SpareBlocks.h"
#include "base/Platform.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextLayout>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace report {

namespace {
constexpr double pixelsToMm = 25.4 / layoutDpi;

const QImage &referenceDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(layoutDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}
} // namespace

namespace {
constexpr size_t blockSize = SpareBlocks::blockSize;

void releaseBlock(void *block, size_t size)
{
    SpareBlocks *spare = SpareBlocks::installed();
    if (size != blockSize || !spare || !spare->keep(block))
        base::platform::freeAligned(block);
}
} // namespace

PageStore::~PageStore()
{
    for (const auto &[block, size] : m_blocks)
        releaseBlock(block, size);
}

void PageStore::releaseBefore(const void *address)
{
    const auto *p = static_cast<const char *>(address);
    size_t keep = m_blocks.empty() ? 0 : m_blocks.size() - 1;
    for (size_t i = 0; p && i < m_blocks.size(); ++i) {
        const auto *start = static_cast<const char *>(m_blocks[i].first);
        if (p >= start && p < start + m_blocks[i].second) {
            keep = i;
            break;
        }
    }
    for (size_t i = 0; i < keep; ++i)
        releaseBlock(m_blocks[i].first, m_blocks[i].second);
    m_blocks.erase(m_blocks.begin(), m_blocks.begin() + qsizetype(keep));
}

void *PageStore::allocate(size_t bytes, size_t alignment)
{
    size_t pad = (alignment - reinterpret_cast<uintptr_t>(m_next) % alignment) % alignment;
    if (bytes + pad > m_left) {
        const size_t size = std::max(blockSize, (bytes + blockSize - 1) / blockSize * blockSize);
        SpareBlocks *spare = SpareBlocks::installed();
        void *block = size == blockSize && spare ? spare->take() : nullptr;
        if (!block) {
            block = base::platform::allocateAligned(size, blockSize);
            if (!block)
                throw std::bad_alloc();
        }
        m_blocks.emplace_back(block, size);
        m_next = static_cast<char *>(block);
        m_left = size;
        pad = 0;
    }
    void *result = m_next + pad;
    m_next += pad + bytes;
    m_left -= pad + bytes;
    return result;
}

QFont Font::toQFont() const
{
    static const bool substituted = [] {
        // fontconfig already aliases Arial to Liberation Sans; this keeps it so elsewhere.
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    Q_UNUSED(substituted);
    QFont font(family);
    font.setPointSizeF(size);
    font.setBold(style & Bold);
    font.setItalic(style & Italic);
    font.setUnderline(style & Underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

namespace {
// The characters numbers, dates and page numbers are written with.
constexpr char16_t numberCharacters[] = u"0123456789.,-+ /:%()";
constexpr int numberCharacterCount = int(std::size(numberCharacters)) - 1;
constexpr std::int32_t unknown = std::numeric_limits<std::int32_t>::min();

int numberCharacter(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    for (int i = 10; i < numberCharacterCount; ++i) {
        if (numberCharacters[i] == c)
            return i;
    }
    return -1;
}

// A shaped width in the shaper's own unit, 64ths of a pixel, in which it adds advances exactly.
std::int32_t fixedWidth(const QFontMetricsF &metrics, const QString &text)
{
    return std::int32_t(std::lround(metrics.horizontalAdvance(text) * 64));
}

// Texts measured again are looked up; the table starts afresh when full, so that a long report
// of distinct texts does not grow it.
constexpr qsizetype maxKeptWidths = 4096;
} // namespace

// A text is measured as the shaper lays it out. Numbers, most of a report's texts, need no
// shaping: their width is their characters' advances plus the font's kerning between each
// adjacent pair, both taken from the shaper once per character and pair as the font has them
// (Liberation Sans kerns "11"). The sum is exact, so a number measures as its shaped text does.
struct TextMetrics::Entry
{
    explicit Entry(const Font &font) : qfont(font.toQFont()), metrics(qfont, &referenceDevice())
    {
        advances.fill(unknown);
        kernings.fill(unknown);
    }

    std::int32_t advance(int c)
    {
        if (advances[c] == unknown)
            advances[c] = fixedWidth(metrics, QString(QChar(numberCharacters[c])));
        return advances[c];
    }

    std::int32_t kerning(int left, int right)
    {
        std::int32_t &k = kernings[left * numberCharacterCount + right];
        if (k == unknown) {
            const QChar pair[] = {QChar(numberCharacters[left]), QChar(numberCharacters[right])};
            k = fixedWidth(metrics, QString(pair, 2)) - advance(left) - advance(right);
        }
        return k;
    }

    // The width in 64ths of a pixel when the text is written with number characters only.
    std::optional<std::int64_t> numberWidth(QStringView text)
    {
        std::int64_t sum = 0;
        int previous = -1;
        for (const QChar c : text) {
            const int index = numberCharacter(c.unicode());
            if (index < 0)
                return std::nullopt;
            sum += advance(index);
            if (previous >= 0)
                sum += kerning(previous, index);
            previous = index;
        }
        return sum;
    }

    QFont qfont;
    QFontMetricsF metrics;
    std::array<std::int32_t, numberCharacterCount> advances;
    std::array<std::int32_t, numberCharacterCount * numberCharacterCount> kernings;
    QHash<QString, double> widths; // pixels
};

TextMetrics &TextMetrics::instance()
{
    static TextMetrics metrics;
    return metrics;
}

TextMetrics::~TextMetrics() = default;

TextMetrics::Entry &TextMetrics::entry(const Font &font)
{
    for (auto &[key, value] : m_entries) {
        if (key == font)
            return *value;
    }
    m_entries.emplace_back(font, std::make_unique<Entry>(font));
    return *m_entries.back().second;
}

double TextMetrics::width(const Font &font, QStringView text)
{
    Entry &e = entry(font);
    if (const auto fixed = e.numberWidth(text))
        return double(*fixed) / 64 * pixelsToMm;
    const QString key = text.toString();
    auto kept = e.widths.constFind(key);
    if (kept == e.widths.constEnd()) {
        if (e.widths.size() >= maxKeptWidths)
            e.widths.clear();
        kept = e.widths.insert(key, e.metrics.horizontalAdvance(key));
    }
    return *kept * pixelsToMm;
}

double TextMetrics::ascent(const Font &font)
{
    return entry(font).metrics.ascent() * pixelsToMm;
}

double TextMetrics::lineHeight(const Font &font)
{
    return entry(font).metrics.height() * pixelsToMm;
}

QStringList TextMetrics::wrap(const Font &font, const QString &text, double width)
{
    Entry &e = entry(font);
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        if (paragraph.trimmed().isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, e.qfont, &referenceDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width / pixelsToMm);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace report
