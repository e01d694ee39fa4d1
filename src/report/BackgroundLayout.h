#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPointer>
#include <exception>

namespace report {

class Report;

// Produces the rest of a report's pages while its first page is already on screen, so the page
// count becomes known without the window waiting for it.
//
// The work runs in short slices on the user-interface thread, between the window's own events,
// never on a thread of its own: the band handlers and pipelines of a run read the one database
// connection the host shares with the plug-in and the report window's controls, and neither may
// be used from another thread. A slice produces pages until its time is up (at least one page);
// requests of the viewer in between simply find more pages ready.
//
// It follows the report: a new run with its first page produced starts it, a complete run, a
// failed one or stop() ends it. Nothing of it stays active once stopped.
class BackgroundLayout : public QObject
{
    Q_OBJECT

public:
    explicit BackgroundLayout(QObject *parent = nullptr);
    ~BackgroundLayout() override;

    Report *report() const { return m_report; }
    void setReport(Report *report); // not owned; starts at once when a run is under way

    // Milliseconds one slice may take before it gives the window its turn.
    int sliceMs() const { return m_sliceMs; }
    void setSliceMs(int ms) { m_sliceMs = ms; }

    bool isActive() const { return m_timer.isActive(); }
    void stop();

signals:
    void progressed(int pagesProduced); // after each slice that produced pages
    void finished();                    // every page is produced: the count is known
    // The run stopped at an error; the pages produced before it stay. Sent once per run.
    void failed(const std::exception_ptr &error);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void follow();
    void slice();

    QPointer<Report> m_report;
    QBasicTimer m_timer;
    int m_sliceMs = 20;
};

} // namespace report
