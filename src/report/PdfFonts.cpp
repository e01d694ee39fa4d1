#include "PdfFonts.h"

#include "PdfFont.h"
#include "PdfSyntax.h"

#include <QRawFont>
#include <algorithm>

namespace report {

PdfFonts::PdfFonts()
{
    // Never reallocated, so the writer thread may read the uses added before a page.
    m_uses.reserve(maxFonts + 1);
}

PdfFonts::~PdfFonts() = default;

void PdfFonts::update(const std::vector<Font> &fonts)
{
    for (size_t i = m_uses.size(); i < fonts.size(); ++i) {
        const Font &font = fonts[i];
        const QFont qfont = font.toQFont();
        const int faceIndex = this->faceIndex(QRawFont::fromFont(qfont));
        PdfFontFace &face = *m_faces[faceIndex];
        std::vector<PdfPageEncoder::FontUse::Fallback> fallbacks;
        for (const char *family : kFallbackFamilies) {
            QFont fallbackFont = qfont;
            fallbackFont.setFamily(QString::fromLatin1(family));
            // A family that is not installed comes back as another one, often one seen already.
            const QRawFont raw = QRawFont::fromFont(fallbackFont);
            const int index = raw.isValid() ? this->faceIndex(raw) : faceIndex;
            if (index != faceIndex &&
                std::none_of(fallbacks.begin(), fallbacks.end(),
                             [index](const auto &f) { return f.faceIndex == index; }))
                fallbacks.push_back({m_faces[index].get(), index});
        }
        const QString sample(8, QLatin1Char('0')); // no kerning between equal digits
        const double designMm =
            face.advance(U'0') * 8.0 * font.size / face.unitsPerEm() / pointsPerMm;
        const double em = designMm > 0
                              ? font.size * TextMetrics::instance().width(font, sample) / designMm
                              : font.size; // a face without digits: the nominal size
        m_uses.push_back({&face, faceIndex, em, TextMetrics::instance().ascent(font),
                          bool(font.style & Font::Underline), std::move(fallbacks)});
    }
}

int PdfFonts::faceIndex(const QRawFont &raw)
{
    const QString key = PdfFontFace::key(raw);
    auto found = std::find(m_faceKeys.begin(), m_faceKeys.end(), key);
    if (found == m_faceKeys.end()) {
        m_faces.push_back(std::make_unique<PdfFontFace>(raw));
        m_faceKeys.push_back(key);
        found = m_faceKeys.end() - 1;
    }
    return int(found - m_faceKeys.begin());
}

} // namespace report
