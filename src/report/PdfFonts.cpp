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
        QFont fallbackFont = qfont;
        fallbackFont.setFamily(QString::fromLatin1(kFallbackFamily));
        const QRawFont fallbackRaw = QRawFont::fromFont(fallbackFont);
        const int fallbackIndex = fallbackRaw.isValid() ? this->faceIndex(fallbackRaw) : faceIndex;
        const QString sample(8, QLatin1Char('0')); // no kerning between equal digits
        const double designMm =
            face.advance(U'0') * 8.0 * font.size / face.unitsPerEm() / pointsPerMm;
        const double em = designMm > 0
                              ? font.size * TextMetrics::instance().width(font, sample) / designMm
                              : font.size; // a face without digits: the nominal size
        m_uses.push_back({&face, faceIndex, em, TextMetrics::instance().ascent(font),
                          bool(font.style & Font::Underline),
                          fallbackIndex == faceIndex ? nullptr : m_faces[fallbackIndex].get(),
                          fallbackIndex});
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
