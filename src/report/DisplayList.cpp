#include "DisplayList.h"

#include "SpareBlocks.h"
#include "base/Platform.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <cstdlib>

namespace report {

namespace {
constexpr double referenceDpi = 1200;
constexpr double pixelsToMm = 25.4 / referenceDpi;

const QImage &referenceDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(referenceDpi / 0.0254);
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

struct TextMetrics::Entry
{
    explicit Entry(const Font &font) : qfont(font.toQFont()), metrics(qfont, &referenceDevice()) {}
    QFont qfont;
    QFontMetricsF metrics;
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
    return entry(font).metrics.horizontalAdvance(text.toString()) * pixelsToMm;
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
