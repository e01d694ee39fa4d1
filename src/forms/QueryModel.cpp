/*
 * Copies rows from a forward-only cursor into memory and serves them as a table. refresh() sets up
 * the columns and the first batch; after that fetchMore() reads for views and fetchTo() for
 * callers, both through readRows(). Before a row is read, the cursor's record number is compared
 * with the count of rows already taken. A mismatch or an exception sets m_stopped, which holds
 * until refresh() or setQuery().
 */
#include "QueryModel.h"

#include "AppExceptions.h"
#include "base/FormatSettings.h"
#include "db/DbTypes.h"
#include "db/Query.h"

#include <QDateTime>

namespace forms {

QueryModel::QueryModel(db::Query *query, QObject *parent)
    : QAbstractTableModel(parent), m_query(query)
{}

void QueryModel::setQuery(db::Query *query)
{
    // This only empties the model; the new query's columns and first rows come with refresh().
    beginResetModel();
    m_query = query;
    m_columns.clear();
    m_fieldCount = 0;
    m_rows.clear();
    m_stopped = false;
    m_indicatorRow = -1;
    endResetModel();
}

void QueryModel::setFetchBatch(int rows)
{
    // A batch of 0 would add no rows while canFetchMore() stayed true, so a caller looping until
    // it turns false would never finish.
    m_batch = qMax(1, rows);
}

void QueryModel::refresh()
{
    beginResetModel();
    m_columns.clear();
    m_rows.clear();
    m_fieldCount = 0;
    m_stopped = false;
    m_indicatorRow = -1;
    if (m_query && m_query->active()) {
        m_fieldCount = m_query->fieldCount();
        for (int f = 0; f < m_fieldCount; ++f) {
            db::Field &field = m_query->field(f);
            // With fields 0 to 2 and field 1 hidden, the columns map to fields 0 and 2, yet each
            // row holds 3 values.
            if (field.visible())
                m_columns.push_back({f, field.fieldName(), field.dataType()});
        }
    }
    endResetModel();
    // Follows endResetModel() because the rows are announced as an insert, which must not fall
    // inside a reset.
    readRows(m_batch);
}

// The cursor stands on the row after the last one read, unless someone else reopened or moved
// it; then reading stops rather than mixing two results.
bool QueryModel::cursorInStep() const
{
    // Record numbers start at 1: with 64 rows held, the next one must be record 65.
    return m_query && m_query->active() && !m_query->eof() &&
           m_query->fieldCount() == m_fieldCount && m_query->recordNo() == int(m_rows.size()) + 1;
}

bool QueryModel::exhausted() const
{
    return m_stopped || !cursorInStep();
}

void QueryModel::readRows(int count)
{
    std::vector<std::vector<QVariant>> batch;
    auto append = [&] {
        if (batch.empty())
            return;
        const int first = int(m_rows.size());
        // The last row is inclusive: 64 held and 64 new give 64 to 127.
        beginInsertRows({}, first, first + int(batch.size()) - 1);
        for (auto &row : batch)
            m_rows.push_back(std::move(row));
        endInsertRows();
        batch.clear();
    };
    try {
        while (int(batch.size()) < count && !m_stopped && m_query && m_query->active() &&
               !m_query->eof()) {
            // Rows in the batch count as read too: 64 held and 3 waiting expect record 68.
            if (m_query->recordNo() != int(m_rows.size() + batch.size()) + 1) {
                m_stopped = true;
                break;
            }
            std::vector<QVariant> row;
            row.reserve(m_fieldCount);
            for (int f = 0; f < m_fieldCount; ++f)
                row.push_back(m_query->field(f).asVariant());
            batch.push_back(std::move(row));
            m_query->next();
        }
    } catch (...) {
        // Set before append(), as a listener to the insert may ask canFetchMore() at once and
        // would read on from the failed cursor. Rows completed before the failure are kept.
        m_stopped = true;
        append();
        throw;
    }
    append();
}

bool QueryModel::fetchTo(int rows)
{
    if (int(m_rows.size()) < rows && cursorInStep() && !m_stopped)
        readRows(rows - int(m_rows.size()));
    return int(m_rows.size()) >= rows;
}

QVariant QueryModel::value(int row, int field) const
{
    if (row < 0 || row >= int(m_rows.size()) || field < 0 || field >= m_fieldCount)
        return {};
    return m_rows[row][field];
}

void QueryModel::setIndicatorRow(int row)
{
    if (row == m_indicatorRow)
        return;
    const int old = m_indicatorRow;
    // Changed before the signals, since views ask headerData() again for both rows.
    m_indicatorRow = row;
    if (old >= 0 && old < rowCount())
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < rowCount())
        emit headerDataChanged(Qt::Vertical, row, row);
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) ||
        index.column() >= int(m_columns.size()))
        return {};
    const Column &column = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(m_rows[index.row()][column.field]);
    case Qt::EditRole:
        return m_rows[index.row()][column.field];
    case Qt::TextAlignmentRole:
        if (column.type == db::FieldType::Integer || column.type == db::FieldType::Float)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < int(m_columns.size()) ? m_columns[section].name : QString();
    return section == m_indicatorRow ? QStringLiteral("\u25B8") : QString();
}

Qt::ItemFlags QueryModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool QueryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_stopped && cursorInStep();
}

void QueryModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    try {
        readRows(m_batch);
    } catch (...) {
        // readRows() has set m_stopped by now, so canFetchMore() is false and the error isn't
        // raised again at the next scroll.
        handleException(std::current_exception());
    }
}

QString QueryModel::displayText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return db::dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Double:
    case QMetaType::Float: {
        // Fifteen digits hide binary rounding: 0.1 + 0.2 shows as 0.3. From 1e15 up, the 'g'
        // format switches to an exponent.
        QString text = QString::number(value.toDouble(), 'g', 15);
        const QChar separator = base::formatSettings().decimalSeparator;
        if (!separator.isNull())
            text.replace(u'.', separator);
        return text;
    }
    default:
        return value.toString();
    }
}

} // namespace forms
