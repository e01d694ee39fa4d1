/*
 * Shows how far the writing of a PDF has come and lets the user cancel it. The callback from
 * progress() is given the number of pages written; it asks total() for the expected count, updates
 * the label and bar, and returns whether to go on. Until the report is complete the total is 0 and
 * the bar merely shows activity.
 */
#include "PdfProgressDialog.h"

#include "Report.h"
#include "base/LanguageDispatch.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <algorithm>

namespace report {

PdfProgressDialog::PdfProgressDialog(const Report &report, int first, int last, int copies)
    : m_dialog(std::make_unique<QProgressDialog>()), m_report(report), m_first(first), m_last(last),
      m_copies(std::max(1, copies))
{
    m_dialog->setWindowTitle(
        base::translated({QStringLiteral("Gerando PDF"), QStringLiteral("Generando PDF"),
                          QStringLiteral("Writing PDF")}));
    m_dialog->setLabelText(base::translated({QStringLiteral("Gerando o arquivo PDF..."),
                                             QStringLiteral("Generando el archivo PDF..."),
                                             QStringLiteral("Writing the PDF file...")}));
    m_dialog->setCancelButtonText(base::translated(
        {QStringLiteral("Cancelar"), QStringLiteral("Cancelar"), QStringLiteral("Cancel")}));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(400);
    // Otherwise reaching the maximum would reset and hide the dialog by itself.
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    // A busy bar until the page count is known; the dialog shows once the output has taken its
    // minimum duration.
    m_dialog->setRange(0, 0);
    m_dialog->setValue(0);
}

PdfProgressDialog::~PdfProgressDialog() = default;

// Counts pages over all copies, or gives 0 while the count is unknown. The indexes start at 0 and
// the last is capped: of 5 pages, 1 to 9 in 2 copies make 4 * 2 = 8. A range beyond the end also
// gives 0.
int PdfProgressDialog::total() const
{
    if (!m_report.isComplete())
        return 0;
    const int last = std::min(m_last, m_report.pagesProduced() - 1);
    return std::max(0, last - m_first + 1) * m_copies;
}

PdfProgress PdfProgressDialog::progress()
{
    // Captures this, so the dialog object must outlive the callback.
    return [this](int pagesWritten) {
        // Asked anew on each call, as the report may have been completed since the last one.
        const int pages = total();
        if (pages > 0) {
            m_dialog->setLabelText(
                base::translated(
                    {QStringLiteral("Gerando o arquivo PDF: %1 de %2 páginas gravadas."),
                     QStringLiteral("Generando el archivo PDF: %1 de %2 páginas grabadas."),
                     QStringLiteral("Writing the PDF file: %1 of %2 pages written.")})
                    .arg(pagesWritten)
                    .arg(pages));
            m_dialog->setMaximum(pages);
            m_dialog->setValue(std::min(pagesWritten, pages));
        } else {
            m_dialog->setLabelText(
                base::translated({QStringLiteral("Gerando o arquivo PDF: %1 páginas gravadas."),
                                  QStringLiteral("Generando el archivo PDF: %1 páginas grabadas."),
                                  QStringLiteral("Writing the PDF file: %1 pages written.")})
                    .arg(pagesWritten));
        }
        // Lets a click on Cancel arrive and the window repaint while the caller is busy; a false
        // result then reports the cancellation.
        QCoreApplication::processEvents();
        return !m_dialog->wasCanceled();
    };
}

} // namespace report
