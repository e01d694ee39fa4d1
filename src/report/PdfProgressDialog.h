#pragma once

#include "PdfDevice.h"

#include <climits>
#include <memory>

class QProgressDialog;

namespace report {

class Report;

// The window that long PDF output shows from the report window: a busy bar and the pages
// written while the report's page count is unknown, then the pages written of the total and a
// bar that fills accordingly, and a Cancel button. It appears only when the output takes more
// than a moment, and blocks the other windows while it runs; Cancel (or Esc) stops the output
// within a page or so.
class PdfProgressDialog
{
public:
    // The pages first to last (0-based, clipped to the report) of report, copies times.
    explicit PdfProgressDialog(const Report &report, int first = 0, int last = INT_MAX,
                               int copies = 1);
    ~PdfProgressDialog();
    PdfProgressDialog(const PdfProgressDialog &) = delete;
    PdfProgressDialog &operator=(const PdfProgressDialog &) = delete;

    // What the device calls; false once the user cancelled.
    PdfProgress progress();

    // The pages the output will have once the report knows its page count, else 0.
    int total() const;

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    const Report &m_report;
    int m_first;
    int m_last;
    int m_copies;
};

} // namespace report
