/*
 * Hands out a report's pages through a Generator that is created at the first request and kept
 * until the pages are dropped. hasPage() and pageCount() drive it as far as the question needs,
 * and page() reads from its document. After an error that left pages behind, both answer from
 * those pages until resetPages() clears the failure.
 */
#include "Report.h"

#include "Devices.h"
#include "Generator.h"
#include "ReportError.h"

#include <QScopedValueRollback>

namespace report {

Report::Report(QObject *parent) : QObject(parent) {}

Report::~Report() = default;

QSizeF Report::pageSize() const
{
    return m_orientation == Orientation::Landscape ? m_paperSize.transposed() : m_paperSize;
}

Group &Report::addGroup(const QString &breakField)
{
    // Groups are held by pointer, so the returned reference survives later additions.
    m_groups.push_back(std::make_unique<Group>(breakField));
    return *m_groups.back();
}

Generator &Report::generator()
{
    if (!m_generator)
        m_generator = std::make_unique<Generator>(*this);
    return *m_generator;
}

void Report::resetPages()
{
    // The pages go with the generator: references obtained from page() or document() must not be
    // used after this.
    m_generator.reset();
    m_failed = false;
    ++m_run;
}

// A run that failed half-way is not resumed. Pages already produced stay to be seen and the run
// ends with them; a run that produced none starts again at the next request.
void Report::stopAfterError()
{
    if (pagesProduced() > 0)
        m_failed = true;
    else
        resetPages();
}

void Report::regenerate()
{
    resetPages();
    emit pagesReset();
}

void Report::releasePagesBefore(int index)
{
    if (m_generator)
        m_generator->releasePagesBefore(index);
}

bool Report::hasPage(int index)
{
    if (index < 0)
        return false;
    if (m_failed)
        return index < pagesProduced();
    // Puts the earlier value back on every way out, exceptions included, so a nested request does
    // not clear the flag for the outer one.
    const QScopedValueRollback<bool> producing(m_producing, true);
    try {
        // An index counts from 0 but a number of pages is asked for: index 2 needs 3 pages. The
        // run may end sooner, hence the comparison below.
        generator().produceUntil(index + 1);
    } catch (...) {
        stopAfterError();
        throw;
    }
    return index < m_generator->completedPages();
}

const Page &Report::page(int index)
{
    if (!hasPage(index))
        throw ReportError(QStringLiteral("O relatório não tem a página %1.").arg(index + 1));
    return m_generator->document().pages[index];
}

int Report::pageCount()
{
    if (m_failed)
        return pagesProduced();
    const QScopedValueRollback<bool> producing(m_producing, true);
    try {
        generator().produceAll();
    } catch (...) {
        stopAfterError();
        throw;
    }
    return m_generator->completedPages();
}

int Report::pagesProduced() const
{
    return m_generator ? m_generator->completedPages() : 0;
}

bool Report::isComplete() const
{
    return m_generator && m_generator->isComplete();
}

const Document &Report::document()
{
    return generator().document();
}

bool Report::print()
{
    switch (m_deviceType) {
    case Device::Screen:
        resetPages();
        // Produces the first page before viewers are told to start again.
        hasPage(0);
        emit pagesReset();
        break;
    case Device::Printer:
        return printToPrinter(*this, PrintRun::Fresh);
    case Device::PDFFile:
        return writePdfFromWindow(*this, m_outputFileName, PrintRun::Fresh);
    }
    return true;
}

} // namespace report
