#pragma once

#include "DisplayList.h"

#include <QString>

class QRawFont;
#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace report {

class PdfFontFace;
class Report;

// The family that shows what a report's own font lacks (an emoji in a product's description):
// Debian's DejaVu Sans covers most of Unicode's symbols.
inline constexpr char kFallbackFamily[] = "DejaVu Sans";

// Told on the calling thread, a few times a second, how many pages are in the file so far;
// returning false cancels the output.
using PdfProgress = std::function<bool(int pagesWritten)>;

// The "PDFFile" device: writes display lists as PDF operators, text as glyph ids of the
// embedded fonts (subsets, Identity-H, with ToUnicode maps) placed with the metrics the layout
// used, rules as paths, on the report's own paper size. Every report gets the same: fonts as
// subsets, no encryption, and no pictures to compress, so a report carries no PDF settings.
//
// Both cores work: the calling thread lays out the pages while a writer thread encodes,
// compresses and writes the ones already laid out, in page order, each freed once written. The
// file appears, replacing an older one, only when complete; an error or a cancel leaves the
// older file untouched and no new one.
class PdfDevice
{
public:
    explicit PdfDevice(Report &report);
    ~PdfDevice();

    void setPageRange(int first, int last); // 0-based, inclusive; the whole report by default
    void setCopies(int copies) { m_copies = std::max(1, copies); } // a file holds each copy
    void setProgress(PdfProgress progress) { m_progress = std::move(progress); }
    // Lets the report free each page once it is in the file, so memory stays flat however long
    // the report; the report then needs a new run before its pages are used again.
    void setReleaseWrittenPages(bool on) { m_releaseWritten = on; }

    // Writes the report's pages as they are produced (run the report anew first for a fresh
    // output). Returns false when cancelled through the progress function.
    bool write(const QString &fileName);

private:
    Report &m_report;
    int m_first = 0;
    int m_last = INT_MAX;
    int m_copies = 1;
    bool m_releaseWritten = false;
    PdfProgress m_progress;
};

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
        // Shows the characters the face lacks, as the layout's font engine falls back to
        // another font for them; null when there is none.
        PdfFontFace *fallback = nullptr;
        int fallbackIndex = 0;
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
    std::vector<bool> m_fromFallback;  // per glyph: an id of the fallback face
};

// The fonts of a document as faces to embed, built on the thread that owns Qt's fonts.
class PdfFonts
{
public:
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
