#pragma once

#include <QString>
#include <algorithm>
#include <climits>
#include <functional>

namespace report {

class Report;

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

} // namespace report
