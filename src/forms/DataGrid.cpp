/*
 * Shows query rows in a read-only table, fed either by a QueryModel directly or by a GridRowModel
 * that wraps one. queryModel() finds the query behind both kinds, while gridRowModel() is null for
 * a plain one. Title clicks are passed on as field names, and row changes are reported to the
 * query model.
 */
#include "DataGrid.h"

#include "GridRowModel.h"
#include "QueryModel.h"

#include <QHeaderView>

namespace forms {

namespace {
constexpr int kMaxInitialColumnWidth = 250;
}

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);

    QHeaderView *titles = horizontalHeader();
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setAttribute(Qt::WA_Hover);
    titles->setMouseTracking(true);
    connect(titles, &QHeaderView::sectionClicked, this, [this](int section) {
        // The wrapper is asked first, because queryModel() would also succeed for it and its
        // sections need not match the query's columns.
        if (GridRowModel *g = gridRowModel())
            emit titleClicked(g->fieldName(section));
        else if (QueryModel *m = queryModel(); m && section >= 0 && section < m->columnCount())
            emit titleClicked(m->fieldName(section));
    });

    QHeaderView *indicator = verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(fontMetrics().height() + 4);
    indicator->setFixedWidth(14);
    indicator->setSectionsClickable(false);
}

void DataGrid::setModel(QAbstractItemModel *model)
{
    Q_ASSERT(!model || qobject_cast<QueryModel *>(model) || qobject_cast<GridRowModel *>(model));
    QTableView::setModel(model);
    if (qobject_cast<GridRowModel *>(model))
        setItemDelegate(new GridCellDelegate(this));
    // This must follow QTableView::setModel, which creates a new selection model each time; a
    // connection made earlier would watch the old one. Row -1 means no current row.
    if (QueryModel *m = queryModel()) {
        connect(selectionModel(), &QItemSelectionModel::currentRowChanged, m,
                [m](const QModelIndex &current) {
                    m->setIndicatorRow(current.isValid() ? current.row() : -1);
                });
    }
}

QueryModel *DataGrid::queryModel() const
{
    if (GridRowModel *g = gridRowModel())
        return g->rows();
    return qobject_cast<QueryModel *>(model());
}

GridRowModel *DataGrid::gridRowModel() const
{
    return qobject_cast<GridRowModel *>(model());
}

void DataGrid::refresh()
{
    QueryModel *m = queryModel();
    if (!m)
        return;
    try {
        m->refresh();
    } catch (...) {
        // The columns are fitted to whatever the model holds after the failure, and the caller
        // still gets the exception.
        fitColumns();
        throw;
    }
    fitColumns();
    // Selects the first cell; an empty result has none to select.
    if (model()->rowCount() > 0 && model()->columnCount() > 0)
        setCurrentIndex(model()->index(0, 0));
}

void DataGrid::fitColumns()
{
    resizeColumnsToContents();
    for (int c = 0; c < horizontalHeader()->count(); ++c) {
        // Content 400 pixels wide is cut to 250, while 120 stays. The user can still drag a column
        // wider.
        if (columnWidth(c) > kMaxInitialColumnWidth)
            setColumnWidth(c, kMaxInitialColumnWidth);
    }
}

int DataGrid::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

QVariant DataGrid::currentValue(int field) const
{
    const int row = currentRow();
    // The row counts in the displayed model, so a wrapper must translate it itself. Without a
    // current row the result is an invalid QVariant.
    if (const GridRowModel *g = gridRowModel())
        return row >= 0 ? g->value(row, field) : QVariant();
    const QueryModel *m = queryModel();
    return m && row >= 0 ? m->value(row, field) : QVariant();
}

} // namespace forms
