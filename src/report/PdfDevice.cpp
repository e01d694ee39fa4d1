#include "PdfDevice.h"

#include "AtomicFile.h"
#include "Deflate.h"
#include "PdfFont.h"
#include "Report.h"
#include "ReportError.h"

#include <QDateTime>
#include <QRawFont>
#include <QTimeZone>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace report {

namespace {

constexpr double pointsPerMm = 72.0 / 25.4;
constexpr std::uint16_t maxFonts = 0xffff;

// Coordinates to a hundredth of a point, without trailing zeros: snprintf would be a visible
// part of the run.
void appendNumber(std::string &out, double value)
{
    long long n = std::llround(value * 100);
    if (n < 0) {
        out += '-';
        n = -n;
    }
    char digits[24];
    char *p = digits + sizeof digits;
    const int fraction = int(n % 100);
    long long whole = n / 100;
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    out.append(p, digits + sizeof digits - p);
    if (fraction != 0) {
        out += '.';
        out += char('0' + fraction / 10);
        if (fraction % 10 != 0)
            out += char('0' + fraction % 10);
    }
}

void appendNumbers(std::string &out, std::initializer_list<double> values, const char *op)
{
    for (double v : values) {
        appendNumber(out, v);
        out += ' ';
    }
    out += op;
    out += '\n';
}

std::string pdfTextString(const QString &text)
{
    std::string out = "<FEFF";
    static const char digits[] = "0123456789ABCDEF";
    for (QChar c : text) {
        const unsigned u = c.unicode();
        for (int shift = 12; shift >= 0; shift -= 4)
            out += digits[(u >> shift) & 15];
    }
    return out + '>';
}

std::string pdfDate(const QDateTime &when)
{
    const int offset = when.offsetFromUtc() / 60;
    char out[64];
    std::snprintf(out, sizeof out, "(D:%s%c%02d'%02d')",
                  when.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1().constData(),
                  offset < 0 ? '-' : '+', std::abs(offset) / 60, std::abs(offset) % 60);
    return out;
}

// The objects of the file as they are written, with their offsets for the cross-reference.
class PdfFile
{
public:
    // Fixed numbers for the objects written last, so pages can refer to them.
    static constexpr int catalog = 1, pages = 2, resources = 3, info = 4;

    explicit PdfFile(const QString &fileName) : m_file(fileName), m_offsets(5, 0)
    {
        m_file.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    }

    int reserve()
    {
        m_offsets.push_back(0);
        return int(m_offsets.size() - 1);
    }
    void object(int number, std::string_view body)
    {
        m_offsets[number] = m_file.position();
        write(std::to_string(number) + " 0 obj\n");
        write(body);
        write("\nendobj\n");
    }
    int object(std::string_view body)
    {
        const int number = reserve();
        object(number, body);
        return number;
    }
    // A compressed stream; `extra` goes into its dictionary.
    int stream(std::string_view data, const std::string &extra = {})
    {
        const std::string packed = m_deflater.deflate(data);
        const int number = reserve();
        m_offsets[number] = m_file.position();
        write(std::to_string(number) + " 0 obj\n<< /Length " + std::to_string(packed.size()) +
              " /Filter /FlateDecode" + extra + " >>\nstream\n");
        write(packed);
        write("\nendstream\nendobj\n");
        return number;
    }
    void finish()
    {
        const std::uint64_t xref = m_file.position();
        std::string table =
            "xref\n0 " + std::to_string(m_offsets.size()) + "\n0000000000 65535 f \n";
        char entry[24];
        for (size_t i = 1; i < m_offsets.size(); ++i) {
            std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                          static_cast<unsigned long long>(m_offsets[i]));
            table += entry;
        }
        table += "trailer\n<< /Size " + std::to_string(m_offsets.size()) + " /Root " +
                 std::to_string(catalog) + " 0 R /Info " + std::to_string(info) +
                 " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        write(table);
        m_file.commit();
    }

private:
    void write(std::string_view data) { m_file.write(data); }

    AtomicFile m_file;
    std::vector<std::uint64_t> m_offsets;
    Deflater m_deflater; // the page writer's thread, then this one after it is joined
};

// Encodes, compresses and writes pages in the order they are handed over, on its own thread.
// Stopped and joined by its destructor, whatever happened.
class PageWriter
{
public:
    PageWriter(PdfFile &file, const PdfFonts &fonts, double paperHeightMm)
        : m_file(file), m_fonts(fonts), m_encoder(paperHeightMm), m_thread([this] { run(); })
    {}
    ~PageWriter()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Waits while too many pages are queued; false when the wait ended after `wait` without
    // room, so the caller can report progress and try again.
    bool add(const Page &page, std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        if (!m_done.wait_for(lock, wait, [this] { return m_queue.size() < 16 || m_error; }))
            return false;
        rethrow();
        m_queue.push_back(page);
        m_wake.notify_all();
        return true;
    }
    // Waits until every page handed over is written, or for at most `wait`.
    bool drain(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        const bool empty =
            m_done.wait_for(lock, wait, [this] { return (m_queue.empty() && !m_busy) || m_error; });
        rethrow();
        return empty;
    }
    int written() const { return m_written.load(); }
    const std::vector<int> &pageObjects() const { return m_pageObjects; } // after drain()

private:
    void rethrow()
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            const Page page = m_queue.front();
            m_queue.pop_front();
            m_busy = true;
            lock.unlock();
            std::exception_ptr error;
            try {
                writePage(page);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            m_busy = false;
            if (error)
                m_error = error;
            m_done.notify_all();
            if (m_error)
                return;
        }
    }
    void writePage(const Page &page)
    {
        const int content = m_file.stream(m_encoder.encode(page, m_fonts.uses()));
        m_pageObjects.push_back(
            m_file.object("<< /Type /Page /Parent 2 0 R /Resources 3 0 R /Contents " +
                          std::to_string(content) + " 0 R >>"));
        ++m_written;
    }

    PdfFile &m_file;
    const PdfFonts &m_fonts;
    PdfPageEncoder m_encoder;
    std::mutex m_mutex;
    std::condition_variable m_wake; // pages to write, or stop
    std::condition_variable m_done; // a page written, or failed
    std::deque<Page> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    std::exception_ptr m_error;
    std::atomic<int> m_written{0};
    std::vector<int> m_pageObjects;
    std::thread m_thread; // last: starts once the rest is in place
};

void writeFont(PdfFile &file, const PdfFontFace &face, int number)
{
    const QByteArray program = face.subsetFontFile();
    const std::string name = face.baseFontName();
    const int fontFile = file.stream(std::string_view(program.constData(), size_t(program.size())),
                                     " /Length1 " + std::to_string(program.size()));
    const int descriptor =
        file.object("<< /Type /FontDescriptor /FontName /" + name + ' ' + face.descriptorEntries() +
                    " /FontFile2 " + std::to_string(fontFile) + " 0 R >>");
    const int cidFont =
        file.object("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                    " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                    " /FontDescriptor " +
                    std::to_string(descriptor) + " 0 R /DW 0 /W " + face.widthsArray() +
                    " /CIDToGIDMap /Identity >>");
    const int toUnicode = file.stream(face.toUnicodeCMap());
    file.object(number, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                            " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cidFont) +
                            " 0 R] /ToUnicode " + std::to_string(toUnicode) + " 0 R >>");
}

} // namespace

long PdfPageEncoder::shape(const FontUse &font, QStringView text)
{
    m_glyphs.clear();
    m_kerns.clear();
    long units = 0;
    m_fromFallback.clear();
    PdfFontFace::Glyph previous;
    char32_t previousCharacter = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        PdfFontFace::Glyph g = font.face->glyph(c);
        if (g.id == 0 && font.fallback && font.fallback->covers(c)) {
            g = font.fallback->glyph(c);
            m_glyphs.push_back(g.id);
            m_kerns.push_back(0);
            m_fromFallback.push_back(true);
            units += std::lround(double(g.advance) * font.face->unitsPerEm() /
                                 font.fallback->unitsPerEm());
            previousCharacter = 0; // no kerning across faces
            continue;
        }
        const int kern =
            previousCharacter ? font.face->kerning(previous, previousCharacter, g, c) : 0;
        m_glyphs.push_back(g.id);
        m_kerns.push_back(std::int16_t(kern));
        m_fromFallback.push_back(false);
        units += g.advance + kern;
        previous = g;
        previousCharacter = c;
    }
    return units;
}

double PdfPageEncoder::textWidth(const FontUse &font, QStringView text)
{
    return shape(font, text) * font.size / font.face->unitsPerEm() / pointsPerMm;
}

std::string PdfPageEncoder::encode(const Page &page, const std::vector<FontUse> &fonts)
{
    static const char hex[] = "0123456789ABCDEF";
    const double height = m_paperHeightMm * pointsPerMm;
    const auto px = [](double mm) { return mm * pointsPerMm; };
    std::string out;
    out.reserve(page.items.size() * 48 + 64);
    bool inText = false;
    int currentFont = -1;
    float currentPen = -1;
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
            out += "1 0 0 1 ";
            appendNumbers(out, {x, y}, "Tm [<");
            out.pop_back(); // the glyphs follow on the same line
            bool inFallback = false;
            for (size_t g = 0; g < m_glyphs.size(); ++g) {
                if (m_fromFallback[g] != inFallback) {
                    inFallback = m_fromFallback[g];
                    out += ">] TJ /F" +
                           std::to_string(inFallback ? font.fallbackIndex : font.faceIndex) + ' ';
                    appendNumbers(out, {font.size}, "Tf [<");
                    out.pop_back();
                }
                if (m_kerns[g] != 0) {
                    // TJ moves back by thousandths of the font size.
                    out += "> ";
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
            if (inFallback)
                currentFont = -1;
            if (font.underline) {
                endText();
                const double thickness = font.face->underlineThickness() * scale;
                appendNumbers(out,
                              {x, y + font.face->underlinePosition() * scale - thickness / 2,
                               textWidth, thickness},
                              "re f");
            }
            if (clip) {
                endText();
                out += "Q\n";
                currentFont = -1;
                currentPen = -1;
            }
            break;
        }
        case DisplayItem::Kind::Line:
            endText();
            setPen(item.pen);
            appendNumbers(out, {px(item.x), height - px(item.y)}, "m");
            appendNumbers(out, {px(item.x + item.w), height - px(item.y + item.h)}, "l S");
            break;
        case DisplayItem::Kind::Rect:
            endText();
            setPen(item.pen);
            appendNumbers(out, {px(item.x), height - px(item.y + item.h), px(item.w), px(item.h)},
                          "re S");
            break;
        }
    }
    endText();
    return out;
}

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

PdfDevice::PdfDevice(Report &report) : m_report(report) {}

PdfDevice::~PdfDevice() = default;

void PdfDevice::setPageRange(int first, int last)
{
    m_first = std::max(0, first);
    m_last = last;
}

bool PdfDevice::write(const QString &fileName)
{
    if (fileName.isEmpty())
        throw ReportError(QStringLiteral("Não foi informado o arquivo PDF do relatório."));
    // Produce the first page before touching the file, so a failing run leaves the old file.
    m_report.hasPage(m_first);

    using namespace std::chrono;
    const Document &document = m_report.document();
    const QSizeF paper = document.paperSize;
    PdfFonts fonts;
    PdfFile file(fileName);
    int pageCount = 0;
    std::vector<int> pageObjects;
    {
        PageWriter writer(file, fonts, paper.height());
        auto lastTold = steady_clock::now();
        const auto stillWanted = [&](bool now) {
            if (!m_progress || (!now && steady_clock::now() - lastTold < milliseconds(50)))
                return true;
            lastTold = steady_clock::now();
            return m_progress(writer.written());
        };
        for (int copy = 0; copy < m_copies; ++copy) {
            for (int i = m_first; i <= m_last && m_report.hasPage(i); ++i) {
                if (document.fonts.size() > maxFonts)
                    throw ReportError(QStringLiteral("O relatório usa fontes demais para um PDF."));
                fonts.update(document.fonts);
                const Page page = document.pages[i];
                while (!writer.add(page, milliseconds(50))) {
                    if (!stillWanted(true))
                        return false;
                }
                ++pageCount;
                if (m_releaseWritten && m_copies == 1)
                    m_report.releasePagesBefore(m_first + writer.written());
                if (!stillWanted(false))
                    return false;
            }
        }
        if (pageCount == 0) { // a range past the end: one blank page, as a printer gives
            fonts.update(document.fonts);
            writer.add(Page{}, hours(1));
        }
        while (!writer.drain(milliseconds(50))) {
            if (!stillWanted(true))
                return false;
        }
        if (!stillWanted(true))
            return false;
        pageObjects = writer.pageObjects();
    }

    std::string resources = "<< /ProcSet [/PDF /Text] /Font <<";
    for (size_t i = 0; i < fonts.faces().size(); ++i) {
        if (!fonts.faces()[i]->isUsed())
            continue;
        const int number = file.reserve();
        writeFont(file, *fonts.faces()[i], number);
        resources += " /F" + std::to_string(i) + ' ' + std::to_string(number) + " 0 R";
    }
    file.object(PdfFile::resources, resources + " >> >>");

    std::string pages = "<< /Type /Pages /MediaBox [0 0 ";
    appendNumbers(pages, {paper.width() * pointsPerMm, paper.height() * pointsPerMm}, "] /Kids [");
    for (int number : pageObjects)
        pages += std::to_string(number) + " 0 R ";
    file.object(PdfFile::pages, pages + "] /Count " + std::to_string(pageObjects.size()) + " >>");
    file.object(PdfFile::catalog, "<< /Type /Catalog /Pages 2 0 R >>");
    file.object(PdfFile::info,
                "<< /Title " + pdfTextString(m_report.printerSettings().jobName) + " /Producer " +
                    pdfTextString(QStringLiteral("Sumário de Inventário")) + " /CreationDate " +
                    pdfDate(QDateTime::currentDateTime()) + " >>");
    file.finish();
    return true;
}

} // namespace report
