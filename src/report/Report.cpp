#include "Report.h"

#include "Devices.h"
#include "Generator.h"
#include "ReportError.h"

namespace report {

Report::Report(QObject *parent) : QObject(parent) {}

Report::~Report() = default;

QSizeF Report::pageSize() const
{
    return m_orientation == Orientation::Landscape ? m_paperSize.transposed() : m_paperSize;
}

Group &Report::addGroup(const QString &breakField)
{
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
    m_generator.reset();
    ++m_run;
}

void Report::regenerate()
{
    resetPages();
    emit pagesReset();
}

bool Report::hasPage(int index)
{
    if (index < 0)
        return false;
    try {
        generator().produceUntil(index + 1);
    } catch (...) {
        // A run that failed half-way is not resumed: the next request starts it again.
        resetPages();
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
    try {
        generator().produceAll();
    } catch (...) {
        resetPages();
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

void Report::print()
{
    switch (m_deviceType) {
    case Device::Screen:
        resetPages();
        hasPage(0);
        emit pagesReset();
        break;
    case Device::Printer:
        printToPrinter(*this, PrintRun::Fresh);
        break;
    case Device::PDFFile:
        writePdf(*this, m_outputFileName, PrintRun::Fresh);
        break;
    }
}

} // namespace report
