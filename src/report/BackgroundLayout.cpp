#include "BackgroundLayout.h"

#include "Report.h"

#include <QElapsedTimer>
#include <QTimerEvent>

namespace report {

BackgroundLayout::BackgroundLayout(QObject *parent) : QObject(parent) {}

BackgroundLayout::~BackgroundLayout() = default;

void BackgroundLayout::setReport(Report *report)
{
    stop();
    if (m_report)
        disconnect(m_report, nullptr, this, nullptr);
    m_report = report;
    if (m_report)
        connect(m_report, &Report::pagesReset, this, &BackgroundLayout::follow);
    follow();
}

void BackgroundLayout::stop()
{
    m_timer.stop();
}

// A run whose first page exists is one a viewer shows; one that was only reset waits for its
// first request.
void BackgroundLayout::follow()
{
    if (m_report && m_report->pagesProduced() > 0 && !m_report->isComplete() && !m_report->failed())
        m_timer.start(0, this);
    else
        m_timer.stop();
}

void BackgroundLayout::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId())
        slice();
    else
        QObject::timerEvent(event);
}

void BackgroundLayout::slice()
{
    // A band handler waiting in a nested event loop: its request goes on first.
    if (m_report && m_report->isProducing())
        return;
    // Finished or stopped meanwhile by the viewer's own requests, which report their errors.
    if (!m_report || m_report->isComplete() || m_report->failed()) {
        stop();
        return;
    }
    const int before = m_report->pagesProduced();
    std::exception_ptr error;
    QElapsedTimer clock;
    clock.start();
    try {
        do {
            m_report->hasPage(m_report->pagesProduced());
        } while (!m_report->isComplete() && clock.elapsed() < m_sliceMs);
    } catch (...) {
        error = std::current_exception();
    }
    const bool done = error || m_report->isComplete();
    if (done)
        stop();
    if (m_report->pagesProduced() > before)
        emit progressed(m_report->pagesProduced());
    if (error)
        emit failed(error);
    else if (done)
        emit finished();
}

} // namespace report
