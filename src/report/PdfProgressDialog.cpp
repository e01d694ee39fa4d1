#include "PdfProgressDialog.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace report {

PdfProgressDialog::PdfProgressDialog()
    : m_dialog(std::make_unique<QProgressDialog>(QStringLiteral("Gerando o arquivo PDF..."),
                                                 QStringLiteral("Cancelar"), 0, 0))
{
    m_dialog->setWindowTitle(QStringLiteral("Gerando PDF"));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(400);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setValue(0); // starts the clock of the minimum duration
}

PdfProgressDialog::~PdfProgressDialog() = default;

PdfProgress PdfProgressDialog::progress()
{
    return [this](int pagesWritten) {
        m_dialog->setLabelText(
            QStringLiteral("Gerando o arquivo PDF: %1 páginas gravadas.").arg(pagesWritten));
        // A busy bar: the page count is not known before the run ends. Each call counts as a
        // step, so the dialog shows once the output has taken its minimum duration.
        m_dialog->setMaximum(m_dialog->value() + 2);
        m_dialog->setValue(m_dialog->value() + 1);
        QCoreApplication::processEvents();
        return !m_dialog->wasCanceled();
    };
}

} // namespace report
