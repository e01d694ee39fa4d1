/*
 * Draws summary texts under a grid's columns from a cache that recalculate() fills, so painting
 * never reads the model's rows. A change in the watched model's rows or data leads to
 * recalculate(), while a resize, move or scroll of the columns only repaints, since positions are
 * taken from the grid's header at paint time. Adding a summary computes all of them again.
 */
#include "GridFooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace forms {

GridFooter::GridFooter(QTableView *grid, QWidget *parent) : QWidget(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("GridFooter"));
    QHeaderView *titles = grid->horizontalHeader();
    const auto repaint = [this] { update(); };
    connect(titles, &QHeaderView::sectionResized, this, repaint);
    connect(titles, &QHeaderView::sectionMoved, this, repaint);
    connect(titles, &QHeaderView::geometriesChanged, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    watch(grid->model());
}

// The grid may get its model, or another one, after the footer was made.
void GridFooter::watch(QAbstractItemModel *model)
{
    if (m_model == model)
        return;
    // m_model is a QPointer, so it is null here if the old model was destroyed. The old
    // connections have to go, or a model the grid no longer shows would still set off
    // recalculations.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, &GridFooter::recalculate);
    connect(model, &QAbstractItemModel::rowsInserted, this, &GridFooter::recalculate);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &GridFooter::recalculate);
    connect(model, &QAbstractItemModel::dataChanged, this, &GridFooter::recalculate);
    connect(model, &QAbstractItemModel::layoutChanged, this, &GridFooter::recalculate);
}

void GridFooter::addSummary(int column, Kind kind, const QString &format)
{
    m_summaries.push_back({column, kind, report::DisplayFormat(format), {}});
    recalculate();
}

void GridFooter::clearSummaries()
{
    m_summaries.clear();
    update();
}

QString GridFooter::text(int column) const
{
    for (const Summary &s : m_summaries) {
        if (s.column == column)
            return s.text;
    }
    return {};
}

void GridFooter::recalculate()
{
    watch(m_grid->model());
    // Reading the rest of the result announces new rows, which would bring us back here.
    if (m_recalculating || !m_model)
        return;
    m_recalculating = true;
    QAbstractItemModel &model = *m_model;
    // A failed read must also make canFetchMore() false, or this loop would not end; QueryModel
    // does that by setting m_stopped.
    while (model.canFetchMore({}))
        model.fetchMore({});
    const int rows = model.rowCount();
    for (Summary &s : m_summaries) {
        double value = rows;
        if (s.kind == Kind::Sum) {
            value = 0;
            // The raw value is summed, as display text may carry another decimal separator; a null
            // counts as 0.
            for (int row = 0; row < rows; ++row)
                value += model.index(row, s.column).data(Qt::EditRole).toDouble();
        }
        s.text = s.format.formatNumber(value);
    }
    m_recalculating = false;
    update();
}

QSize GridFooter::sizeHint() const
{
    return QSize(m_grid->width(), fontMetrics().height() + 8);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    p.setPen(palette().color(QPalette::ButtonText));
    const QHeaderView *titles = m_grid->horizontalHeader();
    // Cells start where the grid's viewport does.
    const int origin = mapFromGlobal(m_grid->viewport()->mapToGlobal(QPoint(0, 0))).x();
    for (const Summary &s : m_summaries) {
        if (titles->isSectionHidden(s.column))
            continue;
        // With a viewport 30 pixels into the footer and a column at 200 scrolled by 50,
        // sectionViewportPosition() gives 150 and the cell starts at 180. The top pixel row is
        // left to the line drawn above.
        const QRect cell(origin + titles->sectionViewportPosition(s.column), 1,
                         titles->sectionSize(s.column), height() - 1);
        p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, s.text);
    }
}

} // namespace forms
