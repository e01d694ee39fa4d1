#pragma once

#include "PdfDevice.h"

#include <memory>

class QProgressDialog;

namespace report {

// The window that long PDF output shows from the report window: the pages written so far and a
// Cancel button. It appears only when the output takes more than a moment, and blocks the other
// windows while it runs; Cancel (or Esc) stops the output within a page or so.
class PdfProgressDialog
{
public:
    PdfProgressDialog();
    ~PdfProgressDialog();
    PdfProgressDialog(const PdfProgressDialog &) = delete;
    PdfProgressDialog &operator=(const PdfProgressDialog &) = delete;

    // What the device calls; false once the user cancelled.
    PdfProgress progress();

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace report
