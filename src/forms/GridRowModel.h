#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <QVariant>
#include <functional>
#include <unordered_map>
#include <vector>

namespace forms {

class QueryModel;

// One column of a table-view grid. It shows the field it is bound to (by the field's position in
// the result) or nothing while unbound.
struct GridColumn
{
    QString name;   // the column's own name
    QString title;  // empty: the bound field's name (a tick box shows only its own title)
    int field = -1; // 0-based over all fields of the result; -1 unbound
    bool visible = true;
    bool checkBox = false; // a tick box, ticked while the value is 1
    bool editable = false; // only tick boxes take edits
};

// How a cell is about to be painted; a custom-draw handler may change both colours.
struct CellPaint
{
    int row = -1;
    int position = -1; // the column's position among all columns, hidden ones included
    bool selected = false;
    QColor text;
    QColor background;
};

// The rows of a QueryModel seen through a fixed list of columns bound to fields by position, as
// a table-view grid shows them. The rows stay those the QueryModel read from its forward-only
// cursor; edits (ticks) live in a local cache over them, are never written to the database and
// are dropped when the rows are read anew. Only visible columns reach the view.
class GridRowModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridRowModel(QueryModel *rows, QObject *parent = nullptr);

    QueryModel *rows() const { return m_rows; }

    void setColumns(std::vector<GridColumn> columns);
    int columnTotal() const { return int(m_columns.size()); } // hidden ones included
    const GridColumn &column(int position) const { return m_columns.at(position); }
    void bindField(int position, int field);
    void setColumnVisible(int position, bool visible);
    void setColumnTitle(int position, const QString &title);
    // The position of a view column, and the view column of a position (-1 while hidden).
    int positionOf(int viewColumn) const;
    int viewColumnOf(int position) const;
    // The name of the field a view column shows; empty when unbound.
    QString fieldName(int viewColumn) const;

    // A field's value in a row: the edited one where there is one, else the one read.
    QVariant value(int row, int field) const;
    // Edits a field of a row in the local cache; null drops the edit.
    void setValue(int row, int field, const QVariant &value);
    // Reads the rest of the result and gives the field of every row the value change() makes of
    // its current one.
    void setOnEveryRow(int field, const std::function<QVariant(const QVariant &)> &change);

    // Called for every cell painted; without one the grid keeps its own colours.
    std::function<void(CellPaint &)> customDrawCell;
    // The colours a cell is painted with.
    CellPaint cellPaint(int row, int viewColumn, bool selected) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void changeColumns(const std::function<void()> &change);
    const GridColumn *viewColumn(int column) const;

    QueryModel *m_rows;
    std::vector<GridColumn> m_columns;
    std::vector<int> m_visible; // positions of the visible columns, in order
    // Per field, the edited value of each row (null: not edited).
    std::unordered_map<int, std::vector<QVariant>> m_edits;
};

// Paints each cell of a GridRowModel in the colours its custom-draw handler chose: the cell is
// filled with the background and its content drawn in the text colour, selected or not. A tick
// box sits in the middle of its cell, and a click anywhere in the cell or Space toggles it.
class GridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};

} // namespace forms
