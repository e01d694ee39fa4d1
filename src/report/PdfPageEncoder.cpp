/*
 * Writes a page's texts, lines and rectangles as PDF operators. shape() turns a text into glyph
 * ids, kerning and face indexes in three parallel vectors, which encode() writes out before the
 * next text overwrites them; textWidth() uses the same shaping just for the width. Shaping also
 * marks glyphs as used in their faces, so it must come before the fonts are embedded. encode()
 * tracks the font, pen and text object in force, to leave out operators that would change nothing.
 */
#include "PdfPageEncoder.h"

#include "PdfFont.h"
#include "PdfSyntax.h"

#include <algorithm>
#include <cmath>

namespace report {

long PdfPageEncoder::shape(const FontUse &font, QStringView text)
{
    m_glyphs.clear();
    m_kerns.clear();
    long units = 0;
    m_faces.clear();
    PdfFontFace::Glyph previous;
    char32_t previousCharacter = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // Joins a surrogate pair into one character; an unpaired half goes on as a character by
        // itself.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        PdfFontFace::Glyph g = font.face->glyph(c);
        auto fallback = font.fallbacks.end();
        // covers() marks nothing, so of the fallbacks just the chosen one records the character.
        // If none has it, glyph 0 of the font's own face stays.
        if (g.id == 0)
            fallback = std::find_if(font.fallbacks.begin(), font.fallbacks.end(),
                                    [c](const FontUse::Fallback &f) { return f.face->covers(c); });
        if (fallback != font.fallbacks.end()) {
            g = fallback->face->glyph(c);
            m_glyphs.push_back(g.id);
            m_kerns.push_back(0);
            m_faces.push_back(fallback->faceIndex);
            // Converts to units of the main face, in which the whole width is counted: 1200 units
            // of a 1000 em are 2458 of a 2048 em.
            units += std::lround(double(g.advance) * font.face->unitsPerEm() /
                                 fallback->face->unitsPerEm());
            previousCharacter = 0; // no kerning across faces
            continue;
        }
        // Belongs before this glyph; 0 at the start of the text and after a fallback glyph.
        const int kern =
            previousCharacter ? font.face->kerning(previous, previousCharacter, g, c) : 0;
        m_glyphs.push_back(g.id);
        m_kerns.push_back(std::int16_t(kern));
        m_faces.push_back(font.faceIndex);
        units += g.advance + kern;
        previous = g;
        previousCharacter = c;
    }
    return units;
}

// Overwrites the shaped glyphs and marks them as used, just as encoding the text would.
double PdfPageEncoder::textWidth(const FontUse &font, QStringView text)
{
    return shape(font, text) * font.size / font.face->unitsPerEm() / pointsPerMm;
}

std::string PdfPageEncoder::encode(const Page &page, const std::vector<FontUse> &fonts)
{
    static const char hex[] = "0123456789ABCDEF";
    // PDF measures y upwards from the bottom edge and the items downwards from the top, hence the
    // subtractions from the height below.
    const double height = m_paperHeightMm * pointsPerMm;
    const auto px = [](double mm) { return mm * pointsPerMm; };
    std::string out;
    out.reserve(page.items.size() * 48 + 64);
    bool inText = false;
    // Impossible values, so the first text and the first stroke on the page set their own font and
    // pen.
    int currentFont = -1;
    float currentPen = -1;
    // Paths, q and Q may not stand inside a text object, so this precedes them.
    const auto endText = [&] {
        if (inText)
            out += "ET\n";
        inText = false;
    };
    const auto setPen = [&](float pen) {
        if (pen != currentPen) {
            appendNumbers(out, {px(pen)}, "w");
            currentPen = pen;
        }
    };

    for (const DisplayItem &item : page.items) {
        switch (item.kind) {
        case DisplayItem::Kind::Text: {
            if (item.textLength == 0)
                break;
            const FontUse &font = fonts[item.font];
            // Fills the glyph vectors that the loop below writes, and gives the width needed for
            // alignment and clipping.
            const long units = shape(font, page.textOf(item));
            const double scale = font.size / font.face->unitsPerEm();
            const double textWidth = units * scale;
            const double left = px(item.x);
            const double width = px(item.w);
            double x = left;
            if (item.align == Align::Right)
                x = left + width - textWidth;
            else if (item.align == Align::Center)
                x = left + (width - textWidth) / 2;
            const double y = height - px(item.y + font.ascent);
            // The 0.05 mm of tolerance keep a text that fits but for rounding from being clipped.
            const bool clip = !(item.flags & DisplayItem::NoClip) && textWidth > width + px(0.05);
            if (clip) {
                endText();
                out += "q ";
                appendNumbers(out, {left, height - px(item.y + item.h), width, px(item.h)},
                              "re W n");
                currentFont = -1;
            }
            if (!inText) {
                out += "BT\n";
                inText = true;
            }
            if (item.font != currentFont) {
                out += "/F" + std::to_string(font.faceIndex) + ' ';
                appendNumbers(out, {font.size}, "Tf");
                currentFont = item.font;
            }
            // An absolute position, so a text does not depend on where the one before it ended.
            out += "1 0 0 1 ";
            appendNumbers(out, {x, y}, "Tm [<");
            out.pop_back(); // the glyphs follow on the same line
            int face = font.faceIndex;
            for (size_t g = 0; g < m_glyphs.size(); ++g) {
                // The font can change only between TJ operators. The text position carries on
                // after the last glyph, so no new Tm is needed.
                if (m_faces[g] != face) {
                    face = m_faces[g];
                    out += ">] TJ /F" + std::to_string(face) + ' ';
                    appendNumbers(out, {font.size}, "Tf [<");
                    out.pop_back();
                }
                if (m_kerns[g] != 0) {
                    // TJ moves back by thousandths of the font size.
                    out += "> ";
                    // A positive number moves left, hence the sign: a kerning of -152 in a 2048 em
                    // is written as about 74.2.
                    appendNumber(out, -m_kerns[g] * 1000.0 / font.face->unitsPerEm());
                    out += " <";
                }
                const std::uint16_t id = m_glyphs[g];
                out += hex[id >> 12];
                out += hex[(id >> 8) & 15];
                out += hex[(id >> 4) & 15];
                out += hex[id & 15];
            }
            out += ">] TJ\n";
            // The text ended in a fallback face, so the next one has to select its font again.
            if (face != font.faceIndex)
                currentFont = -1;
            if (font.underline) {
                endText();
                const double thickness = font.face->underlineThickness() * scale;
                // The rectangle starts at its lower edge, half the thickness below the underline
                // position. Drawn before Q, it is clipped along with its text.
                appendNumbers(out,
                              {x, y + font.face->underlinePosition() * scale - thickness / 2,
                               textWidth, thickness},
                              "re f");
            }
            if (clip) {
                endText();
                out += "Q\n";
                // Q brings back the font and pen from before q, so what was tracked since no
                // longer holds.
                currentFont = -1;
                currentPen = -1;
            }
            break;
        }
        case DisplayItem::Kind::Line:
            endText();
            setPen(item.pen);
            appendNumbers(out, {px(item.x), height - px(item.y)}, "m");
            // Width and height are offsets to the end point; a height of 0 draws a horizontal
            // line.
            appendNumbers(out, {px(item.x + item.w), height - px(item.y + item.h)}, "l S");
            break;
        case DisplayItem::Kind::Rect:
            endText();
            setPen(item.pen);
            // The corner given is the lower left one, so the item's height is added to its top: on
            // 297 mm paper, y 10 and h 20 put it 267 mm up.
            appendNumbers(out, {px(item.x), height - px(item.y + item.h), px(item.w), px(item.h)},
                          "re S");
            break;
        }
    }
    // Closes the text object that a last item of text leaves open.
    endText();
    return out;
}

} // namespace report
