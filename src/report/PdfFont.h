#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class QRawFont;
struct hb_blob_t;
struct hb_buffer_t;
struct hb_face_t;
struct hb_font_t;

namespace report {

// One face of a font file (Liberation Sans Bold, say) as a PDF embeds it: glyph ids for text
// shown with Identity-H, widths, a ToUnicode map, and the font file cut down to the glyphs used.
//
// Built on the thread that owns the fonts (the tables are copied out of Qt's font engine there);
// after that the face needs no Qt font object, so a writer thread may encode text with it.
// Encoding and embedding are not safe for concurrent use.
class PdfFontFace
{
public:
    struct Glyph
    {
        std::uint16_t id = 0;
        std::uint16_t advance = 0; // font units
    };

    explicit PdfFontFace(const QRawFont &font);
    ~PdfFontFace();
    PdfFontFace(const PdfFontFace &) = delete;
    PdfFontFace &operator=(const PdfFontFace &) = delete;

    // Identifies the face a QRawFont stands for, so fonts sharing a face share one embedding.
    static QString key(const QRawFont &font);

    // The glyph of a character, marked as used with the character for the ToUnicode map.
    // A character the face lacks gives glyph 0, as the layout measured it.
    Glyph glyph(char32_t character);
    // The face's kerning between two glyphs in font units (negative: closer), as the layout's
    // shaping applies it.
    int kerning(const Glyph &left, char32_t leftCharacter, const Glyph &right,
                char32_t rightCharacter);

    int advance(char32_t character) const { return lookUp(character).advance; } // marks nothing
    bool covers(char32_t character) const { return lookUp(character).id != 0; } // marks nothing
    bool isUsed() const;
    int unitsPerEm() const { return m_unitsPerEm; }
    int underlinePosition() const { return m_underlinePosition; } // font units, below 0
    int underlineThickness() const { return m_underlineThickness; }

    // What the PDF objects of the font hold. The font file keeps the glyph ids (retained ids).
    QByteArray subsetFontFile() const;
    std::string baseFontName() const; // "ABCDEF+LiberationSans-Bold"
    std::string widthsArray() const;  // the CIDFont's /W, widths in thousandths of an em
    std::string descriptorEntries() const;
    std::string toUnicodeCMap() const;

private:
    Glyph lookUp(char32_t character) const;

    hb_blob_t *m_blob = nullptr;
    hb_face_t *m_face = nullptr;
    hb_font_t *m_font = nullptr;
    std::string m_postScriptName;
    int m_unitsPerEm = 1000;
    int m_underlinePosition = 0;
    int m_underlineThickness = 0;
    int m_italicAngle = 0;
    int m_bbox[4] = {0, 0, 0, 0};
    std::vector<std::uint32_t> m_cache;    // per BMP character: glyph | advance << 16; 0: unknown
    std::vector<char32_t> m_unicode;       // per glyph id: a character it shows, 0 unused
    std::vector<std::uint16_t> m_advances; // per glyph id, for the used ones
    std::vector<std::int16_t> m_kerning;   // per pair of glyph ids below kerningIds
    hb_buffer_t *m_buffer = nullptr;
};

} // namespace report
