#pragma once

#include "db/DbTypes.h"

#include <QAbstractTableModel>
#include <QVariant>
#include <vector>

namespace db {
class Query;
}

namespace forms {

// The rows of an open query as a read-only table, read from the cursor only as a view asks for
// them. The cursor runs forward only, so every row read is kept: a view can scroll back and the
// current row's values stay readable after the cursor moved on. Columns are the query's visible
// fields, titled with their names exactly as the database reports them; values of hidden fields
// are kept as well, so a caller can read any field of a row.
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit QueryModel(db::Query *query = nullptr, QObject *parent = nullptr);

    db::Query *query() const { return m_query; }
    void setQuery(db::Query *query); // drops what was read

    // Rows read per step as the view scrolls.
    int fetchBatch() const { return m_batch; }
    void setFetchBatch(int rows);

    // Takes the query's state afresh after it was opened or closed: its visible fields become
    // the columns and, when it is open, the first batch of rows is read. Raises what the
    // cursor raises; the rows read until then stay.
    void refresh();

    // Reads on until at least `rows` rows are held or the result ends; false when the result
    // has fewer. Raises what the cursor raises.
    bool fetchTo(int rows);

    // Whether every row of the result has been read (or reading stopped).
    bool exhausted() const;

    int fieldCount() const { return m_fieldCount; } // all fields, hidden ones included
    int fieldIndex(int column) const { return m_columns.at(column).field; }
    QString fieldName(int column) const { return m_columns.at(column).name; }
    // A field's value in a row, by 0-based field number over all fields; null outside.
    QVariant value(int row, int field) const;

    // The row the view's indicator marks, -1 for none.
    void setIndicatorRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    // Called by views from the event loop: a failure goes to the application's exception
    // hook and ends the reading instead of escaping.
    void fetchMore(const QModelIndex &parent) override;

    // A value as the grids show it: dates in the short date format with the time when it is
    // not midnight, numbers with the plug-in's decimal separator.
    static QString displayText(const QVariant &value);

private:
    struct Column
    {
        int field;
        QString name;
        db::FieldType type;
    };

    bool cursorInStep() const;
    void readRows(int count);

    db::Query *m_query = nullptr;
    std::vector<Column> m_columns;
    int m_fieldCount = 0;
    std::vector<std::vector<QVariant>> m_rows;
    int m_batch = 64;
    bool m_stopped = false;
    int m_indicatorRow = -1;
};

} // namespace forms
