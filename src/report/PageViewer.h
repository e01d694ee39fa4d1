#pragma once

#include "TextFinder.h"
#include <QAbstractScrollArea>
#include <QColor>
#include <QPixmap>

#include <QPointer>
#include <list>
#include <vector>

namespace report {

class PagePainter;
class Report;

// Shows the pages of a report one at a time, on a background with dead space around the page,
// in a scroll box. Pages are produced on demand: the report's Screen run produces the first,
// navigation produces the others as they are asked for. Errors of the run come out of the
// navigation calls (and Report::print()); painting never produces pages.
//
// Scroll box measures are in device-independent pixels: the range is the height of page plus
// dead space (at least the visible height), so the view is at the bottom exactly when
// verticalPosition() == verticalRange() - visibleHeight().
class PageViewer : public QAbstractScrollArea
{
    Q_OBJECT
    // The status text while the page count is unknown (%1 the page) and once it is known (%2
    // the count), in the language of the window.
    Q_PROPERTY(QString statusFormat READ statusFormat WRITE setStatusFormat)
    Q_PROPERTY(QString statusTotalFormat READ statusTotalFormat WRITE setStatusTotalFormat)

public:
    enum class ZoomSetting { WholePage, PageWidth, Percentage };

    explicit PageViewer(QWidget *parent = nullptr);
    ~PageViewer() override;

    Report *report() const { return m_report; }
    void setReport(Report *report); // not owned

    // Absolute page numbers count from 1; a number past the end shows the last page, one
    // below 1 the first.
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int pageNo);
    int absolutePageNo() const { return m_page + 1; } // 0 while nothing is shown
    const QString &statusText() const { return m_status; }
    const QString &statusFormat() const { return m_statusFormat; }
    void setStatusFormat(const QString &format);
    const QString &statusTotalFormat() const { return m_statusTotalFormat; }
    void setStatusTotalFormat(const QString &format);
    // Brings the status up to date after pages were produced elsewhere (in the background).
    void updateStatus();

    // Found texts of the page shown, painted as marked; `current` (an index into them, or -1)
    // stands out. A page change or a new run clears them.
    void setHighlights(std::vector<TextFinder::Match> matches, int current);
    const std::vector<TextFinder::Match> &highlights() const { return m_highlights; }
    // Where a found text of the page shown is painted, in viewport pixels.
    QRectF highlightRect(const TextFinder::Match &match) const;
    // Scrolls the least needed so that a found text of the page shown is in view.
    void ensureVisible(const TextFinder::Match &match);

    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    int zoomPercentage() const; // the zoom in effect, also for the fitting settings
    void setZoomPercentage(int percentage);

    // Prints the pages shown (producing any still missing) on the report's printer.
    void print();

    int verticalPosition() const;
    void setVerticalPosition(int position);
    int verticalRange() const;
    int verticalLineStep() const;
    int visibleHeight() const;
    int horizontalPosition() const;
    void setHorizontalPosition(int position);
    int horizontalRange() const;
    int horizontalLineStep() const;
    int visibleWidth() const;

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    QColor pageColor() const { return m_pageColor; }
    void setPageColor(const QColor &color);
    int deadSpace() const { return m_deadSpace; }
    void setDeadSpace(int pixels);

signals:
    void pageChanged(int pageNo);
    void statusChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void onPagesReset();
    void showPage(int index);
    void updateLayout();
    double screenDotsPerMm() const;
    double scaleFactor() const; // 1.0 = real size on screen
    QSize pageSizePixels() const;
    QRect pageRect() const; // in viewport coordinates
    QPixmap pagePixmap(int index);
    QRectF highlightRect(const TextFinder::Match &match, const PagePainter &measure) const;

    QPointer<Report> m_report;
    int m_page = -1; // 0-based, -1: nothing shown
    QString m_status;
    QString m_statusFormat = QStringLiteral("Página %1");
    QString m_statusTotalFormat = QStringLiteral("Página %1 de %2");
    std::vector<TextFinder::Match> m_highlights;
    int m_currentHighlight = -1;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_percentage = 100;
    QColor m_background;
    QColor m_pageColor = Qt::white;
    int m_deadSpace = 30;

    struct CachedPage
    {
        int index;
        QPixmap pixmap;
    };
    std::list<CachedPage> m_cache; // most recent first; dropped on zoom or run changes
    int m_cachedRun = -1;
    QSize m_cachedSize;
};

} // namespace report
