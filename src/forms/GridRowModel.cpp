/*
 * Lays a list of columns and a cache of edits over a QueryModel, and paints the result. Reads go
 * from a view column through m_visible to a position, from there to the bound field, and then to
 * the edit cache before the rows underneath. Row numbers are the same in both models, so resets
 * and inserts are relayed as they come. Ticking runs from the delegate's editorEvent() through
 * setData() to setValue(), whose dataChanged makes the view paint again.
 */
#include "GridRowModel.h"

#include "QueryModel.h"
#include "db/Query.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <climits>

namespace forms {

GridRowModel::GridRowModel(QueryModel *rows, QObject *parent)
    : QAbstractTableModel(parent), m_rows(rows)
{
    // Rows read anew drop the edits of the old ones.
    connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        beginResetModel();
        m_edits.clear();
    });
    connect(rows, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    // rowCount() asks the QueryModel, so its result changes between these two signals. Relaying
    // each one separately keeps the begin call before the change and the end call after it, as Qt
    // requires.
    connect(rows, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
    connect(rows, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(rows, &QAbstractItemModel::headerDataChanged, this, &GridRowModel::headerDataChanged);
}

void GridRowModel::changeColumns(const std::function<void()> &change)
{
    // Hiding a column renumbers the view columns after it, hence a full reset. With positions 0, 1
    // and 2 and position 1 hidden, m_visible is {0, 2} and view column 1 means position 2. Edits
    // are kept by field, so they survive.
    beginResetModel();
    change();
    m_visible.clear();
    for (int p = 0; p < int(m_columns.size()); ++p) {
        if (m_columns[p].visible)
            m_visible.push_back(p);
    }
    endResetModel();
}

void GridRowModel::setColumns(std::vector<GridColumn> columns)
{
    changeColumns([&] { m_columns = std::move(columns); });
}

void GridRowModel::bindField(int position, int field)
{
    m_columns.at(position).field = field;
    const int column = viewColumnOf(position);
    if (column >= 0) {
        // An untitled column shows its field's name, so the header changes along with the cells.
        emit headerDataChanged(Qt::Horizontal, column, column);
        if (rowCount() > 0)
            emit dataChanged(index(0, column), index(rowCount() - 1, column));
    }
}

void GridRowModel::setColumnVisible(int position, bool visible)
{
    // A reset makes views drop their selection, so an unchanged state does nothing.
    if (m_columns.at(position).visible != visible)
        changeColumns([&] { m_columns[position].visible = visible; });
}

void GridRowModel::setColumnTitle(int position, const QString &title)
{
    m_columns.at(position).title = title;
    if (const int column = viewColumnOf(position); column >= 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

int GridRowModel::positionOf(int viewColumn) const
{
    return viewColumn >= 0 && viewColumn < int(m_visible.size()) ? m_visible[viewColumn] : -1;
}

int GridRowModel::viewColumnOf(int position) const
{
    for (int c = 0; c < int(m_visible.size()); ++c) {
        if (m_visible[c] == position)
            return c;
    }
    return -1;
}

const GridColumn *GridRowModel::viewColumn(int column) const
{
    const int position = positionOf(column);
    return position >= 0 ? &m_columns[position] : nullptr;
}

QString GridRowModel::fieldName(int viewColumn) const
{
    const GridColumn *c = this->viewColumn(viewColumn);
    db::Query *query = m_rows->query();
    // The name is looked up at each call, not stored, so a closed query gives an empty one.
    if (!c || !query || !query->active() || c->field < 0 || c->field >= query->fieldCount())
        return {};
    return query->field(c->field).fieldName();
}

QVariant GridRowModel::value(int row, int field) const
{
    if (const auto edits = m_edits.find(field); edits != m_edits.end()) {
        // Rows read after the last edit may lie past the end of the vector; they count as
        // unedited.
        if (row >= 0 && row < int(edits->second.size()) && !edits->second[row].isNull())
            return edits->second[row];
    }
    return m_rows->value(row, field);
}

void GridRowModel::setValue(int row, int field, const QVariant &value)
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= m_rows->fieldCount())
        return;
    std::vector<QVariant> &edits = m_edits[field];
    // With 64 rows held at the first edit and 128 now, an edit of row 70 grows the vector to 128;
    // the new entries are null and so not edited.
    if (int(edits.size()) <= row)
        edits.resize(rowCount());
    edits[row] = value;
    // Several columns may be bound to one field, so each visible one is announced.
    for (int c = 0; c < int(m_visible.size()); ++c) {
        if (m_columns[m_visible[c]].field == field)
            emit dataChanged(index(row, c), index(row, c));
    }
}

void GridRowModel::setOnEveryRow(int field, const std::function<QVariant(const QVariant &)> &change)
{
    if (field < 0 || field >= m_rows->fieldCount())
        return;
    // Comes before the vector is sized, so that it covers the rows read now. If the cursor raises
    // here, no edit has been made.
    m_rows->fetchTo(INT_MAX);
    const int rows = rowCount();
    std::vector<QVariant> &edits = m_edits[field];
    edits.resize(rows);
    // change() sees earlier edits. If it returns null, the row shows the value read from the
    // database again.
    for (int r = 0; r < rows; ++r)
        edits[r] = change(value(r, field));
    if (rows > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
}

CellPaint GridRowModel::cellPaint(int row, int viewColumn, bool selected) const
{
    // The handler gets the position, which stays the same when other columns are hidden.
    CellPaint paint{row, positionOf(viewColumn), selected, {}, {}};
    const QPalette palette = QApplication::palette();
    paint.text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    paint.background = palette.color(selected ? QPalette::Highlight : QPalette::Base);
    if (customDrawCell)
        customDrawCell(paint);
    return paint;
}

int GridRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows->rowCount();
}

int GridRowModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant GridRowModel::data(const QModelIndex &index, int role) const
{
    const GridColumn *c = index.isValid() ? viewColumn(index.column()) : nullptr;
    // An unbound column answers no role, so an unbound tick box has no check state and no box is
    // drawn.
    if (!c || c->field < 0)
        return {};
    const QVariant v = value(index.row(), c->field);
    switch (role) {
    case Qt::DisplayRole:
        return c->checkBox ? QVariant() : QVariant(QueryModel::displayText(v));
    case Qt::EditRole:
        return v;
    case Qt::CheckStateRole:
        if (!c->checkBox)
            return {};
        // Only 1 is ticked: null, 0 and 2 all read as unticked.
        return v.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (c->checkBox)
            return int(Qt::AlignCenter);
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool GridRowModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const GridColumn *c = index.isValid() ? viewColumn(index.column()) : nullptr;
    if (!c || c->field < 0 || !c->checkBox || !c->editable || role != Qt::CheckStateRole)
        return false;
    const bool ticked = value.toInt() == Qt::Checked;
    // Unticking stores 0, not null: null would drop the edit, and a row read as 1 would show
    // ticked again.
    setValue(index.row(), c->field, QVariant(qlonglong(ticked ? 1 : 0)));
    return true;
}

QVariant GridRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return m_rows->headerData(section, orientation, role);
    const GridColumn *c = viewColumn(section);
    if (!c)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    return c->title.isEmpty() && !c->checkBox ? fieldName(section) : c->title;
}

Qt::ItemFlags GridRowModel::flags(const QModelIndex &index) const
{
    const GridColumn *c = index.isValid() ? viewColumn(index.column()) : nullptr;
    if (!c)
        return Qt::NoItemFlags;
    // Qt::ItemIsEditable is left out, so views open no text editor on these cells.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (c->checkBox && c->editable && c->field >= 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool GridRowModel::canFetchMore(const QModelIndex &parent) const
{
    return m_rows->canFetchMore(parent);
}

void GridRowModel::fetchMore(const QModelIndex &parent)
{
    // The new rows reach this model's views through the relayed insert signals.
    m_rows->fetchMore(parent);
}

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const auto *model = qobject_cast<const GridRowModel *>(index.model());
    const QVariant check = index.data(Qt::CheckStateRole);
    // Cells with neither a handler nor a check state need nothing special, and those of another
    // model can't be asked for cellPaint().
    if (!model || (!model->customDrawCell && !check.isValid())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const CellPaint colours =
        model->cellPaint(index.row(), index.column(), option.state & QStyle::State_Selected);
    painter->fillRect(cell.rect, colours.background);
    // The chosen background marks a selected row; no focus frame is drawn over it.
    cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    // With State_Selected cleared the style draws in the plain text colours, so the chosen ones
    // are put there.
    cell.backgroundBrush = colours.background;
    cell.palette.setColor(QPalette::Text, colours.text);
    cell.palette.setColor(QPalette::WindowText, colours.text);
    const QWidget *widget = cell.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    if (!check.isValid()) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        return;
    }
    QStyleOptionViewItem box(cell);
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &box, widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &box, widget));
    // For a 60 by 20 cell at (0, 0) and a 14 by 14 indicator, center() is (29, 9) and the box
    // starts at (22, 2).
    box.rect = QRect(cell.rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
    box.state &= ~(QStyle::State_On | QStyle::State_Off);
    box.state |= check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

bool GridCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!(model->flags(index) & Qt::ItemIsUserCheckable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return false; // selection and double click as on any cell
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // False leaves other keys to the view, such as the arrows that move the current cell.
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // The new state is derived from what the model shows now, edits included, and lands in the
    // edit cache.
    return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace forms
