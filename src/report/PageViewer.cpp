/*
 * Shows one page of a report in a scroll area, with zoom, navigation, status text and marks on
 * found texts. Navigation ends in showPage(), which records the page and asks for a repaint;
 * paintEvent() then draws a cached pixmap at pageRect() and the marks over it. Zoom, dead space
 * and viewport size meet in scaleFactor(), from which the pixmap, the scroll ranges and the marks
 * take their size. Whatever changes one of these must call updateLayout(), or the scroll ranges no
 * longer fit the page.
 */
#include "PageViewer.h"

#include "Devices.h"
#include "PagePainter.h"
#include "Report.h"

#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <cmath>

namespace report {

namespace {
constexpr int lineStep = 20;      // pixels per scroll-bar arrow step
constexpr size_t cachedPages = 3; // the page shown and its neighbours
} // namespace

PageViewer::PageViewer(QWidget *parent) : QAbstractScrollArea(parent)
{
    m_background = palette().color(QPalette::Dark);
    verticalScrollBar()->setSingleStep(lineStep);
    horizontalScrollBar()->setSingleStep(lineStep);
    setFocusPolicy(Qt::StrongFocus);
}

PageViewer::~PageViewer() = default;

void PageViewer::setReport(Report *report)
{
    // The old report may live on, and without this its resets would still clear the view of the
    // new one.
    if (m_report)
        disconnect(m_report, nullptr, this, nullptr);
    m_report = report;
    if (m_report)
        connect(m_report, &Report::pagesReset, this, &PageViewer::onPagesReset);
    // Called directly because the new report may already have pages, for which no further signal
    // would come.
    onPagesReset();
}

void PageViewer::onPagesReset()
{
    m_cache.clear();
    // With no page current, showPage(0) counts as a change and emits pageChanged even when the
    // first page was shown before.
    m_page = -1;
    m_highlights.clear();
    updateLayout();
    if (m_report && m_report->pagesProduced() > 0)
        showPage(0);
    else
        updateStatus();
    viewport()->update();
}

void PageViewer::firstPage()
{
    gotoPage(1);
}

void PageViewer::priorPage()
{
    // On page 1 this asks for page 0, which gotoPage() raises to 1.
    gotoPage(absolutePageNo() - 1);
}

void PageViewer::nextPage()
{
    gotoPage(absolutePageNo() + 1);
}

void PageViewer::lastPage()
{
    if (m_report)
        gotoPage(m_report->pageCount());
}

void PageViewer::gotoPage(int pageNo)
{
    if (!m_report)
        return;
    int index = std::max(pageNo, 1) - 1;
    // Page 9 of a 5-page report gives index 8, which does not exist, so index 4 is shown. A report
    // without pages gives -1, the state in which nothing is shown.
    if (!m_report->hasPage(index))
        index = m_report->pageCount() - 1;
    showPage(index);
}

void PageViewer::showPage(int index)
{
    const bool changed = index != m_page;
    m_page = index;
    // Marks belong to the page they were found on, so they go with it; showing the same page again
    // keeps them.
    if (changed)
        m_highlights.clear();
    updateStatus();
    viewport()->update();
    // Emitted last, so a slot that reads the page number, status or highlights finds the new
    // state.
    if (changed)
        emit pageChanged(absolutePageNo());
}

void PageViewer::updateStatus()
{
    QString status;
    if (m_report && m_page >= 0) {
        // Until the run is complete, the pages produced are not yet the total, so the format
        // without a count is used.
        status = m_report->isComplete()
                     ? m_statusTotalFormat.arg(absolutePageNo()).arg(m_report->pagesProduced())
                     : m_statusFormat.arg(absolutePageNo());
    }
    // Callers may ask for an update at any time; the signal goes out when the text really differs.
    if (status != m_status) {
        m_status = status;
        emit statusChanged(m_status);
    }
}

void PageViewer::setStatusFormat(const QString &format)
{
    m_statusFormat = format;
    updateStatus();
}

void PageViewer::setStatusTotalFormat(const QString &format)
{
    m_statusTotalFormat = format;
    updateStatus();
}

void PageViewer::setHighlights(std::vector<TextFinder::Match> matches, int current)
{
    m_highlights = std::move(matches);
    m_currentHighlight = current;
    viewport()->update();
}

QRectF PageViewer::highlightRect(const TextFinder::Match &match) const
{
    if (!m_report || m_page < 0)
        return {};
    // Made for a single match; paintEvent() shares one painter among all its marks through the
    // other overload.
    const PagePainter measure(m_report->document().fonts);
    return highlightRect(match, measure);
}

QRectF PageViewer::highlightRect(const TextFinder::Match &match, const PagePainter &measure) const
{
    // A match on another page, or a page not produced in the current run, gives a null rectangle,
    // which ensureVisible() takes as nothing to scroll to.
    if (!m_report || match.page != m_page || m_page >= m_report->pagesProduced())
        return {};
    const Page &page = m_report->document().pages[m_page];
    // The scale must be the one the page is drawn with, less the device pixel ratio, because the
    // viewport is painted in device-independent pixels.
    const QRectF span = measure.textSpan(page, page.items[match.item], match.start, match.length,
                                         screenDotsPerMm() * scaleFactor());
    return span.translated(pageRect().topLeft());
}

void PageViewer::ensureVisible(const TextFinder::Match &match)
{
    const QRectF seen = highlightRect(match);
    if (seen.isNull())
        return;
    // The dead space doubles as the distance kept between the text and the edge of the view. With
    // 600 pixels visible, a margin of 30 and a bottom edge at 650, the view moves by 650 - 600 +
    // 30 = 80 and the edge lands at 570. The top is tested first, so it wins when both edges are
    // out of view.
    const int margin = m_deadSpace;
    if (seen.top() < margin)
        setVerticalPosition(verticalPosition() + int(std::floor(seen.top())) - margin);
    else if (seen.bottom() > visibleHeight() - margin)
        setVerticalPosition(verticalPosition() + int(std::ceil(seen.bottom())) - visibleHeight() +
                            margin);
    if (seen.left() < margin)
        setHorizontalPosition(horizontalPosition() + int(std::floor(seen.left())) - margin);
    else if (seen.right() > visibleWidth() - margin)
        setHorizontalPosition(horizontalPosition() + int(std::ceil(seen.right())) - visibleWidth() +
                              margin);
}

void PageViewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    updateLayout();
    viewport()->update();
}

void PageViewer::setZoomPercentage(int percentage)
{
    // Also leaves the fitting settings, since a percentage has no effect under them.
    m_percentage = std::clamp(percentage, 1, 1000);
    setZoomSetting(ZoomSetting::Percentage);
}

int PageViewer::zoomPercentage() const
{
    return int(std::lround(scaleFactor() * 100));
}

void PageViewer::print()
{
    if (!m_report)
        return;
    if (!m_report->failed()) {
        printToPrinter(*m_report, PrintRun::Cached);
        return;
    }
    // A run stopped by an error prints from its first row again, never as far as it got; the
    // new run's pages are shown afterwards, however far it gets.
    const auto reshow = qScopeGuard([this] {
        // Runs on an exception too. The page is below zero if the reset came before the new run
        // had pages; a second reset then finds those produced since.
        if (m_page < 0)
            onPagesReset();
    });
    printToPrinter(*m_report, PrintRun::Fresh);
}

int PageViewer::verticalPosition() const
{
    return verticalScrollBar()->value();
}

void PageViewer::setVerticalPosition(int position)
{
    verticalScrollBar()->setValue(position);
}

int PageViewer::verticalRange() const
{
    // Undoes the subtraction in updateLayout(): content of 1000 pixels in a view of 600 has a
    // maximum of 400, and 400 + 600 is 1000 again. Content that fits gives the visible height.
    return verticalScrollBar()->maximum() + visibleHeight();
}

int PageViewer::verticalLineStep() const
{
    return verticalScrollBar()->singleStep();
}

int PageViewer::visibleHeight() const
{
    return viewport()->height();
}

int PageViewer::horizontalPosition() const
{
    return horizontalScrollBar()->value();
}

void PageViewer::setHorizontalPosition(int position)
{
    horizontalScrollBar()->setValue(position);
}

int PageViewer::horizontalRange() const
{
    return horizontalScrollBar()->maximum() + visibleWidth();
}

int PageViewer::horizontalLineStep() const
{
    return horizontalScrollBar()->singleStep();
}

int PageViewer::visibleWidth() const
{
    return viewport()->width();
}

void PageViewer::setBackgroundColor(const QColor &color)
{
    m_background = color;
    viewport()->update();
}

void PageViewer::setPageColor(const QColor &color)
{
    m_pageColor = color;
    // The colour is painted into the cached pixmaps, unlike the background, which is filled anew
    // at each repaint.
    m_cache.clear();
    viewport()->update();
}

void PageViewer::setDeadSpace(int pixels)
{
    m_deadSpace = std::max(0, pixels);
    // Under the fitting settings this changes the zoom as well as the margins.
    updateLayout();
    viewport()->update();
}

double PageViewer::screenDotsPerMm() const
{
    return logicalDpiX() / 25.4;
}

double PageViewer::scaleFactor() const
{
    if (!m_report || m_zoomSetting == ZoomSetting::Percentage)
        return m_percentage / 100.0;
    const QSizeF page = m_report->pageSize() * screenDotsPerMm();
    // What is left between the two margins, over the page's width at real size: a viewport of 1000
    // with a dead space of 30 and a page of 800 gives 940 / 800 = 1.175. A viewport narrower than
    // its margins would give a negative factor, hence the floor of 0.01 below.
    const double byWidth = (viewport()->width() - 2.0 * m_deadSpace) / page.width();
    if (m_zoomSetting == ZoomSetting::PageWidth)
        return std::max(byWidth, 0.01);
    const double byHeight = (viewport()->height() - 2.0 * m_deadSpace) / page.height();
    return std::max(std::min(byWidth, byHeight), 0.01);
}

QSize PageViewer::pageSizePixels() const
{
    if (!m_report)
        return {};
    const QSizeF page = m_report->pageSize() * screenDotsPerMm() * scaleFactor();
    return QSize(int(std::lround(page.width())), int(std::lround(page.height())));
}

void PageViewer::updateLayout()
{
    const QSize page = pageSizePixels();
    // Without a page the content size is invalid, and the max() below turns that into a range of
    // 0. Narrowing a range also pulls the scroll position back inside it.
    const QSize content = page.isEmpty() ? QSize() : page + QSize(2, 2) * m_deadSpace;
    const QSize visible = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - visible.width()));
    horizontalScrollBar()->setPageStep(visible.width());
    verticalScrollBar()->setRange(0, std::max(0, content.height() - visible.height()));
    verticalScrollBar()->setPageStep(visible.height());
}

QRect PageViewer::pageRect() const
{
    const QSize page = pageSizePixels();
    const int contentWidth = page.width() + 2 * m_deadSpace;
    // A page that fits with its margins is centred: 600 pixels in a viewport of 1000 start at 200.
    // A wider one starts at the dead space, less the scroll position. Vertically the page is not
    // centred.
    const int left = contentWidth < viewport()->width() ? (viewport()->width() - page.width()) / 2
                                                        : m_deadSpace - horizontalPosition();
    return QRect(QPoint(left, m_deadSpace - verticalPosition()), page);
}

// Needs a report and the index of a page already produced; paintEvent() checks both first.
QPixmap PageViewer::pagePixmap(int index)
{
    const QSize size = pageSizePixels();
    // The size stands for the zoom, so pixmaps survive scrolling and page changes but not a new
    // run or scale.
    if (m_cachedRun != m_report->run() || m_cachedSize != size) {
        m_cache.clear();
        m_cachedRun = m_report->run();
        m_cachedSize = size;
    }
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->index == index) {
            // Moves the entry to the front without copying it, which keeps the least recently used
            // page at the back, where it is dropped.
            m_cache.splice(m_cache.begin(), m_cache, it);
            return m_cache.front().pixmap;
        }
    }

    // Painted at the device's pixel ratio; fonts follow the millimetre scale whatever the
    // pixmap's own dpi (see PagePainter).
    const double ratio = devicePixelRatioF();
    const double dotsPerMm = screenDotsPerMm() * scaleFactor() * ratio;
    QPixmap pixmap(size * ratio);
    pixmap.fill(m_pageColor);
    {
        // The painter lives in its own block so that it has ended before the pixmap is changed and
        // stored.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const Document &document = m_report->document();
        PagePainter(document.fonts).paint(painter, document.pages[index], dotsPerMm);
    }
    // Set after painting, because dotsPerMm already includes the ratio and the painter would apply
    // it a second time. At ratio 2, a page of 800 by 1100 has 1600 by 2200 pixels and is shown at
    // 800 by 1100.
    pixmap.setDevicePixelRatio(ratio);
    m_cache.push_front({index, pixmap});
    if (m_cache.size() > cachedPages)
        m_cache.pop_back();
    return pixmap;
}

void PageViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), m_background);
    // The current page can be missing from the run, and asking for it here would start layout in
    // the middle of a repaint.
    if (!m_report || m_page < 0 || m_page >= m_report->pagesProduced())
        return;
    const QRect page = pageRect();
    painter.drawPixmap(page.topLeft(), pagePixmap(m_page));
    if (m_highlights.empty())
        return;
    // Multiplied, so the marked text stays black on its colour.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    const PagePainter measure(m_report->document().fonts);
    for (size_t i = 0; i < m_highlights.size(); ++i) {
        // Marks from other pages come back as null rectangles and fill nothing.
        painter.fillRect(highlightRect(m_highlights[i], measure), int(i) == m_currentHighlight
                                                                      ? QColor(255, 150, 50)
                                                                      : QColor(255, 235, 60));
    }
}

void PageViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The fitting settings depend on the viewport, so the page may change size along with the
    // scroll ranges.
    updateLayout();
}

void PageViewer::scrollContentsBy(int, int)
{
    // The whole viewport is repainted, as pageRect() reads the new scroll position; the cached
    // pixmap keeps this cheap.
    viewport()->update();
}

} // namespace report
