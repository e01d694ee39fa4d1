#pragma once

#include "DisplayList.h"

#include <QStringView>
#include <cstdint>
#include <string>
#include <vector>

namespace report {

class PdfFontFace;

// A page's content stream, uncompressed, as the device writes it: font k of the document's
// fonts is shown as /F<face of k>. For tests and the benchmark.
class PdfPageEncoder
{
public:
    struct FontUse
    {
        PdfFontFace *face = nullptr;
        int faceIndex = 0;
        double size = 10;  // points: the em the layout measured with (its font
                           // engine rounds the pixel size, so a little off the nominal size)
        double ascent = 0; // millimetres, as the layout measured it
        bool underline = false;
        // Show the characters the face lacks, the first that has each, as the layout's font
        // engine falls back to other fonts for them.
        struct Fallback
        {
            PdfFontFace *face = nullptr;
            int faceIndex = 0;
        };
        std::vector<Fallback> fallbacks;
    };

    explicit PdfPageEncoder(double paperHeightMm) : m_paperHeightMm(paperHeightMm) {}
    // Not thread-safe: a face records the glyphs it shows.
    std::string encode(const Page &page, const std::vector<FontUse> &fonts);
    // The width of a text as shown, in millimetres.
    double textWidth(const FontUse &font, QStringView text);

private:
    long shape(const FontUse &font, QStringView text); // glyphs and kerning; width in font units

    double m_paperHeightMm;
    std::vector<std::uint16_t> m_glyphs;
    std::vector<std::int16_t> m_kerns; // before each glyph, font units
    std::vector<int> m_faces;          // per glyph: the index of the face it is an id of
};

} // namespace report
