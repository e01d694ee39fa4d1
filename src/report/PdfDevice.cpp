/*
 * Writes a report to a PDF file, page by page as the report produces them. Pages go to a
 * PdfPageWriter, and once it has finished, the fonts, the resources, the page tree and the
 * document information follow. That order matters: the font subsets depend on the glyphs used by
 * the pages, and the pages refer to the later objects by numbers fixed in advance. The file takes
 * its final place in finish(), so a return or exception before it leaves no new file.
 */
#include "PdfDevice.h"

#include "PdfFile.h"
#include "PdfFont.h"
#include "PdfFonts.h"
#include "PdfPageWriter.h"
#include "PdfSyntax.h"
#include "Report.h"
#include "ReportError.h"

#include <QDateTime>
#include <QTimeZone>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace report {

namespace {

// A hexadecimal string in big-endian UTF-16, begun by the byte order mark, so brackets and accents
// need no escaping: "A" becomes <FEFF0041>. Characters beyond 16 bits come out as their two
// surrogates.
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
    // In minutes. The sign is written apart from the absolute value, so -210 gives -03'30'.
    const int offset = when.offsetFromUtc() / 60;
    char out[64];
    std::snprintf(out, sizeof out, "(D:%s%c%02d'%02d')",
                  when.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1().constData(),
                  offset < 0 ? '-' : '+', std::abs(offset) / 60, std::abs(offset) % 60);
    return out;
}

// Writes the parts before the font that refers to them, while the font itself takes a number
// reserved by the caller. Call it after the last page, when the set of used glyphs is final.
void writeFont(PdfFile &file, const PdfFontFace &face, int number)
{
    const QByteArray program = face.subsetFontFile();
    const std::string name = face.baseFontName();
    // Length1 is the size of the font program before compression; stream() adds the compressed
    // length itself.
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

PdfDevice::PdfDevice(Report &report) : m_report(report) {}

PdfDevice::~PdfDevice() = default;

void PdfDevice::setPageRange(int first, int last)
{
    // A `last` below `first` is accepted and selects no page, which write() turns into one blank
    // page.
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
    // Declared before the writer, which uses it and must be destroyed first.
    PdfFile file(fileName);
    int pageCount = 0;
    std::vector<int> pageObjects;
    {
        // The block ends the writer and its thread before the code below uses the file and its
        // compressor.
        PdfPageWriter writer(file, fonts, paper.height());
        auto lastTold = steady_clock::now();
        const auto stillWanted = [&](bool now) {
            // Without a progress function the output goes on. Otherwise `now` asks at once, and
            // calls without it are held to one per 50 milliseconds.
            if (!m_progress || (!now && steady_clock::now() - lastTold < milliseconds(50)))
                return true;
            lastTold = steady_clock::now();
            return m_progress(writer.written());
        };
        for (int copy = 0; copy < m_copies; ++copy) {
            for (int i = m_first; i <= m_last && m_report.hasPage(i); ++i) {
                if (document.fonts.size() > PdfFonts::maxFonts)
                    throw ReportError(QStringLiteral("O relatório usa fontes demais para um PDF."));
                // Repeated for each page, because laying out a page can add fonts to the document.
                fonts.update(document.fonts);
                const Page page = document.pages[i];
                // A page not accepted within the wait is offered again, with a chance to cancel in
                // between.
                while (!writer.add(page, milliseconds(50))) {
                    if (!stillWanted(true))
                        return false;
                }
                ++pageCount;
                // Further copies read the pages again, so they are released with a single copy
                // alone. Written pages count from the start of the range: with first 10 and 3
                // written, those before 13 go.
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
        // Waits for the pages still queued, in short steps so that a cancel is noticed.
        while (!writer.drain(milliseconds(50))) {
            if (!stillWanted(true))
                return false;
        }
        // Reports the final count and gives the last chance to cancel.
        if (!stillWanted(true))
            return false;
        pageObjects = writer.pageObjects();
    }

    std::string resources = "<< /ProcSet [/PDF /Text] /Font <<";
    // The resource name carries the index among all faces, so skipping an unused one must not
    // renumber the rest: with faces 0 and 2 used, the names are F0 and F2.
    for (size_t i = 0; i < fonts.faces().size(); ++i) {
        if (!fonts.faces()[i]->isUsed())
            continue;
        const int number = file.reserve();
        writeFont(file, *fonts.faces()[i], number);
        resources += " /F" + std::to_string(i) + ' ' + std::to_string(number) + " 0 R";
    }
    file.object(PdfFile::resources, resources + " >> >>");

    // The paper size stands on the root of the page tree, from which pages inherit it.
    std::string pages = "<< /Type /Pages /MediaBox [0 0 ";
    appendNumbers(pages, {paper.width() * pointsPerMm, paper.height() * pointsPerMm}, "] /Kids [");
    for (int number : pageObjects)
        pages += std::to_string(number) + " 0 R ";
    file.object(PdfFile::pages, pages + "] /Count " + std::to_string(pageObjects.size()) + " >>");
    // The 2 is PdfFile::pages written out, so the two must change together.
    file.object(PdfFile::catalog, "<< /Type /Catalog /Pages 2 0 R >>");
    file.object(PdfFile::info,
                "<< /Title " + pdfTextString(m_report.printerSettings().jobName) + " /Producer " +
                    pdfTextString(QStringLiteral("Sumário de Inventário")) + " /CreationDate " +
                    pdfDate(QDateTime::currentDateTime()) + " >>");
    // Writes the cross-reference from the recorded offsets and commits the file, so every object
    // must be written by now.
    file.finish();
    return true;
}

} // namespace report
