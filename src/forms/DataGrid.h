#pragma once

#include <QTableView>
#include <QVariant>

namespace forms {

class GridRowModel;
class QueryModel;

// The read-only data grid of the plug-in's windows over a QueryModel: bold clickable titles that
// light up under the mouse, a row indicator, resizable columns, lines between cells and rows,
// Tab moving between cells. Rows are read as the view scrolls.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    // The grid shows a QueryModel, or one through a GridRowModel's columns.
    void setModel(QAbstractItemModel *model) override;
    QueryModel *queryModel() const;
    GridRowModel *gridRowModel() const; // nullptr over a plain QueryModel

    // Re-reads the model's query after it was opened or closed; the first row becomes current.
    // Raises what the cursor raises.
    void refresh();

    // The current row, -1 when there is none (an empty or closed list).
    int currentRow() const;
    // A field of the current row by 0-based number over all fields, hidden ones included;
    // null when no row is current.
    QVariant currentValue(int field) const;

signals:
    // A column title was clicked; the name is the column's field name.
    void titleClicked(const QString &fieldName);

private:
    void fitColumns();
};

} // namespace forms
