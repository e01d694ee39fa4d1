/*
 * Turns a font loaded by Qt into what a PDF needs to embed it. The constructor copies the font's
 * tables into a HarfBuzz face, from which glyph() and kerning() then answer for text, keeping
 * results in caches. glyph() also records which ids were shown, in m_unicode and m_advances, and
 * the subset, its name, the widths and the ToUnicode map are built from that record. So the text
 * has to be encoded before those are asked for: a glyph shown later would be missing from them.
 */
#include "PdfFont.h"

#include "ReportError.h"

#include <QCryptographicHash>
#include <QRawFont>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <memory>

namespace report {

namespace {

// What a PDF viewer needs of a TrueType font, and the layout tables that kerning comes from;
// those are dropped from the embedded subset, as the content streams place every glyph.
constexpr const char *embeddedTables[] = {"head", "hhea", "hmtx", "maxp", "loca", "glyf", "cmap",
                                          "name", "OS/2", "post", "cvt ", "fpgm", "prep", "gasp"};
constexpr const char *layoutTables[] = {"GDEF", "GPOS", "GSUB", "kern"};
constexpr std::uint16_t kerningIds = 512; // Latin glyphs; kerning of others is shaped each time
// Marks a pair not shaped yet; 0 cannot, being the valid result for a pair without kerning.
constexpr std::int16_t unknownKerning = INT16_MIN;

// Reads a big-endian signed value: the bytes FF 38 give -200. A table that is absent or too short
// gives 0.
int readInt16(const QByteArray &table, int offset)
{
    if (table.size() < offset + 2)
        return 0;
    // Through uint8_t first, since a signed char of 0x80 or more would extend its sign over the
    // high byte.
    return std::int16_t((std::uint8_t(table[offset]) << 8) | std::uint8_t(table[offset + 1]));
}

void appendHex4(std::string &out, unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[(value >> 12) & 15];
    out += digits[(value >> 8) & 15];
    out += digits[(value >> 4) & 15];
    out += digits[value & 15];
}

void appendUtf16Hex(std::string &out, char32_t c)
{
    // Beyond the BMP a character takes a surrogate pair: U+1F404 less 0x10000 is 0xF404, whose
    // upper bits 0x3D and lower ten bits 0x004 give D83D DC04.
    if (c >= 0x10000) {
        c -= 0x10000;
        appendHex4(out, 0xD800 + (c >> 10));
        appendHex4(out, 0xDC00 + (c & 0x3FF));
    } else {
        appendHex4(out, c);
    }
}

} // namespace

// The size is not part of the key, so one face used at several sizes is embedded once.
QString PdfFontFace::key(const QRawFont &font)
{
    return font.familyName() + QLatin1Char('|') + font.styleName() + QLatin1Char('|') +
           QString::number(font.weight()) + QLatin1Char('|') + QString::number(font.style());
}

PdfFontFace::PdfFontFace(const QRawFont &font)
{
    // The face Qt measured with, rebuilt from its own tables: no second look-up of the file.
    hb_face_t *builder = hb_face_builder_create();
    std::vector<const char *> tags(std::begin(embeddedTables), std::end(embeddedTables));
    tags.insert(tags.end(), std::begin(layoutTables), std::end(layoutTables));
    for (const char *tag : tags) {
        const QByteArray table = font.fontTable(tag);
        // Fonts differ in which of these tables they have; an absent one is left out of the
        // rebuilt face.
        if (table.isEmpty())
            continue;
        // Duplicated, because the QByteArray is gone at the end of this pass. The builder keeps
        // its own reference to the blob, so ours is released right away.
        hb_blob_t *blob = hb_blob_create(table.constData(), unsigned(table.size()),
                                         HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
        hb_face_builder_add_table(builder, hb_tag_from_string(tag, 4), blob);
        hb_blob_destroy(blob);
    }
    // Serialises the collected tables into one font file in memory, which the lasting face is
    // opened from.
    m_blob = hb_face_reference_blob(builder);
    hb_face_destroy(builder);
    m_face = hb_face_create(m_blob, 0);
    m_font = hb_font_create(m_face);
    m_unitsPerEm = int(hb_face_get_upem(m_face));
    // With the scale equal to the em, HarfBuzz reports advances and kerning in plain font units.
    hb_font_set_scale(m_font, m_unitsPerEm, m_unitsPerEm);
    if (hb_face_get_glyph_count(m_face) == 0) {
        throw ReportError(
            QStringLiteral("A fonte %1 não pode ser incluída no PDF.").arg(font.familyName()));
    }

    char name[128] = {};
    // Goes in as the room in the buffer and comes back as the length of the name.
    unsigned length = sizeof name;
    hb_ot_name_get_utf8(m_face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &length, name);
    m_postScriptName = name;
    // Without a PostScript name the family serves, less its spaces, which would end a PDF name:
    // "Liberation Sans" becomes "LiberationSans".
    if (m_postScriptName.empty())
        m_postScriptName = font.familyName().remove(QLatin1Char(' ')).toStdString();

    // The bounding box lies in four consecutive values from offset 36: xMin, yMin, xMax, yMax.
    const QByteArray head = font.fontTable("head");
    for (int i = 0; i < 4; ++i)
        m_bbox[i] = readInt16(head, 36 + 2 * i);
    const QByteArray post = font.fontTable("post");
    // The angle is a 16.16 fixed-point number and this is its upper half, so a fraction rounds
    // down: -12.5 reads as -13.
    m_italicAngle = readInt16(post, 4);
    m_underlinePosition = readInt16(post, 8);
    m_underlineThickness = readInt16(post, 10);

    m_cache.assign(0x10000, 0);
    m_unicode.assign(hb_face_get_glyph_count(m_face), 0);
    // As long as m_unicode, so an id checked against one vector is valid for the other.
    m_advances.assign(m_unicode.size(), 0);
    m_kerning.assign(size_t(kerningIds) * kerningIds, unknownKerning);
    m_buffer = hb_buffer_create();
}

// Shapes the two characters together and takes the difference from their separate advances. The
// cache goes by glyph ids, so characters that share glyphs share a result. The passed glyphs must
// be those of the passed characters in this face.
int PdfFontFace::kerning(const Glyph &left, char32_t leftCharacter, const Glyph &right,
                         char32_t rightCharacter)
{
    const bool cached = left.id < kerningIds && right.id < kerningIds;
    // A row of 512 slots per left glyph: the pair 36, 57 is at 36 * 512 + 57 = 18489. Larger ids
    // have no slot and are shaped again on each call.
    std::int16_t *slot = cached ? &m_kerning[size_t(left.id) * kerningIds + right.id] : nullptr;
    if (slot && *slot != unknownKerning)
        return *slot;
    hb_buffer_clear_contents(m_buffer);
    const std::uint32_t pair[2] = {leftCharacter, rightCharacter};
    hb_buffer_add_utf32(m_buffer, pair, 2, 0, 2);
    hb_buffer_guess_segment_properties(m_buffer);
    // A ligature would merge a pair such as "fi" into one glyph, leaving no two advances to
    // compare.
    const hb_feature_t noLigatures[] = {{HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u}};
    hb_shape(m_font, m_buffer, noLigatures, 1);
    unsigned count = 0;
    const hb_glyph_position_t *positions = hb_buffer_get_glyph_positions(m_buffer, &count);
    // Each pair counts on its own, also where pairs overlap ("111"), as in the layout.
    const int value =
        count == 2 ? positions[0].x_advance - left.advance + positions[1].x_advance - right.advance
                   : 0;
    if (slot)
        *slot = std::int16_t(value);
    return value;
}

PdfFontFace::~PdfFontFace()
{
    hb_buffer_destroy(m_buffer);
    hb_font_destroy(m_font);
    hb_face_destroy(m_face);
    hb_blob_destroy(m_blob);
}

// Leaves the record of use alone, which lets advance() and covers() ask about characters that are
// not shown. A missing character gets glyph 0 with that glyph's own advance.
PdfFontFace::Glyph PdfFontFace::lookUp(char32_t character) const
{
    hb_codepoint_t id = 0;
    if (!hb_font_get_nominal_glyph(m_font, character, &id))
        id = 0;
    return {std::uint16_t(id), std::uint16_t(hb_font_get_glyph_h_advance(m_font, id))};
}

PdfFontFace::Glyph PdfFontFace::glyph(char32_t character)
{
    Glyph g;
    if (character < 0x10000) {
        std::uint32_t &cached = m_cache[character];
        // A packed entry holds the advance above the id: glyph 36 with advance 1366 is 0x05560024.
        // An entry that packs to 0 looks unknown and is simply looked up again, with the same
        // result.
        if (cached == 0) {
            g = lookUp(character);
            cached = g.id | std::uint32_t(g.advance) << 16;
        } else {
            g = {std::uint16_t(cached & 0xFFFF), std::uint16_t(cached >> 16)};
        }
    } else {
        g = lookUp(character);
    }
    // The first character shown by a glyph stays its ToUnicode text, even if another shares the
    // glyph. Glyph 0 stands for whatever the face lacks, so it is recorded as U+FFFD, which also
    // marks it as used.
    if (g.id < m_unicode.size() && m_unicode[g.id] == 0) {
        m_unicode[g.id] = g.id == 0 ? 0xFFFD : character;
        m_advances[g.id] = g.advance;
    }
    return g;
}

bool PdfFontFace::isUsed() const
{
    return std::any_of(m_unicode.begin(), m_unicode.end(), [](char32_t c) { return c != 0; });
}

QByteArray PdfFontFace::subsetFontFile() const
{
    hb_subset_input_t *input = hb_subset_input_create_or_fail();
    if (!input)
        throw std::bad_alloc();
    // Releases the input on the normal return and when the subsetting below throws.
    const std::unique_ptr<hb_subset_input_t, decltype(&hb_subset_input_destroy)> owner(
        input, hb_subset_input_destroy);
    hb_set_t *glyphs = hb_subset_input_glyph_set(input);
    for (size_t id = 0; id < m_unicode.size(); ++id) {
        // Glyph 0 is kept even when unused, as a TrueType font needs its .notdef glyph.
        if (m_unicode[id] != 0 || id == 0)
            hb_set_add(glyphs, hb_codepoint_t(id));
    }
    // Content streams name glyphs by their ids in the whole font.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    // This is the input's own set, so the tags are added to those HarfBuzz drops by default.
    hb_set_t *dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char *tag : layoutTables)
        hb_set_add(dropped, hb_tag_from_string(tag, 4));
    hb_face_t *subset = hb_subset_or_fail(m_face, input);
    if (!subset) {
        throw ReportError(QStringLiteral("A fonte %1 não pode ser incluída no PDF.")
                              .arg(QString::fromStdString(m_postScriptName)));
    }
    hb_blob_t *blob = hb_face_reference_blob(subset);
    unsigned size = 0;
    const char *data = hb_blob_get_data(blob, &size);
    // Copies the bytes, so the blob and the subset face can be released before returning.
    QByteArray file(data, qsizetype(size));
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    return file;
}

std::string PdfFontFace::baseFontName() const
{
    // The subset tag follows from the glyphs kept, so equal subsets carry equal names.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (size_t id = 0; id < m_unicode.size(); ++id) {
        // The ids go in, not the characters they show; ascending order makes the digest
        // independent of the order of the text.
        if (m_unicode[id] != 0)
            hash.addData(QByteArrayView(reinterpret_cast<const char *>(&id), sizeof id));
    }
    const QByteArray digest = hash.result();
    std::string tag;
    // Maps a digest byte to a letter: 200 % 26 is 18, an S.
    for (int i = 0; i < 6; ++i)
        tag += char('A' + std::uint8_t(digest[i]) % 26);
    return tag + '+' + m_postScriptName;
}

std::string PdfFontFace::widthsArray() const
{
    std::string out = "[";
    for (size_t id = 0; id < m_unicode.size(); ++id) {
        if (m_unicode[id] == 0)
            continue;
        char entry[48];
        // One entry per used glyph: id 36 with 1366 units of a 2048 em is written as 36[667]. The
        // brackets separate entries, so no spaces are needed.
        std::snprintf(entry, sizeof entry, "%zu[%ld]", id,
                      std::lround(m_advances[id] * 1000.0 / m_unitsPerEm));
        out += entry;
    }
    return out + ']';
}

std::string PdfFontFace::descriptorEntries() const
{
    const auto scaled = [this](int units) { return std::lround(units * 1000.0 / m_unitsPerEm); };
    hb_position_t ascender = 0, descender = 0, capHeight = 0;
    hb_ot_metrics_get_position(m_font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascender);
    hb_ot_metrics_get_position(m_font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descender);
    // A font that states no cap height is described with its ascender instead.
    if (!hb_ot_metrics_get_position(m_font, HB_OT_METRICS_TAG_CAP_HEIGHT, &capHeight))
        capHeight = ascender;
    char out[320];
    // The flags are 96 for a face with a nonzero italic angle, otherwise 32. Lengths are scaled to
    // a 1000-unit em, so a descender of -434 in 2048 becomes -212.
    std::snprintf(out, sizeof out,
                  "/Flags %d /FontBBox [%ld %ld %ld %ld] /ItalicAngle %d /Ascent %ld /Descent %ld"
                  " /CapHeight %ld /StemV 80",
                  m_italicAngle != 0 ? 32 | 64 : 32, scaled(m_bbox[0]), scaled(m_bbox[1]),
                  scaled(m_bbox[2]), scaled(m_bbox[3]), m_italicAngle, scaled(ascender),
                  scaled(descender), scaled(capHeight));
    return out;
}

std::string PdfFontFace::toUnicodeCMap() const
{
    std::string out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<size_t> mapped;
    // Starts at 1: glyph 0 may have stood for many different characters, so it has no text to map
    // to.
    for (size_t id = 1; id < m_unicode.size(); ++id) {
        if (m_unicode[id] != 0)
            mapped.push_back(id);
    }
    // At most 100 entries to a block, as the CMap format requires.
    for (size_t start = 0; start < mapped.size(); start += 100) {
        // The last block takes the rest: 250 glyphs make blocks of 100, 100 and 50, each
        // announcing its own count.
        const size_t end = std::min(mapped.size(), start + 100);
        out += std::to_string(end - start) + " beginbfchar\n";
        for (size_t i = start; i < end; ++i) {
            out += '<';
            appendHex4(out, unsigned(mapped[i]));
            out += "> <";
            // The glyph id maps to UTF-16, for instance <0024> <0041> for an A shown by glyph 36.
            appendUtf16Hex(out, m_unicode[mapped[i]]);
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    return out + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

} // namespace report
