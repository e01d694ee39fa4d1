#pragma once

#include "DisplayList.h"
#include "PdfPageEncoder.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QRawFont;

namespace report {

// The families that show what a report's own font lacks, the first that has a character: DejaVu
// Sans covers most of Unicode's symbols, Symbola the emoji (a product's "Picanha 🐄🥩") in
// outlines, as a PDF embeds them; colour emoji fonts hold bitmaps a PDF font cannot carry.
inline constexpr const char *kFallbackFamilies[] = {"DejaVu Sans", "Symbola"};

// The fonts of a document as faces to embed, built on the thread that owns Qt's fonts.
class PdfFonts
{
public:
    // The most fonts a document may use: a font is shown by a 16-bit index.
    static constexpr std::uint16_t maxFonts = 0xffff;

    PdfFonts();
    ~PdfFonts();
    // Adds uses for fonts not seen yet; earlier uses stay where they are.
    void update(const std::vector<Font> &fonts);
    const std::vector<PdfPageEncoder::FontUse> &uses() const { return m_uses; }
    const std::vector<std::unique_ptr<PdfFontFace>> &faces() const { return m_faces; }

private:
    int faceIndex(const QRawFont &raw); // -1 for a font without a face

    std::vector<PdfPageEncoder::FontUse> m_uses;
    std::vector<std::unique_ptr<PdfFontFace>> m_faces;
    std::vector<QString> m_faceKeys;
};

} // namespace report
