#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace report {

// Rows that a report reads, forward only. A source never opens its dataset: a closed dataset
// simply has no rows.
class DataSource
{
public:
    virtual ~DataSource() = default;

    virtual void first() = 0; // back to the first row (eof() when there is none)
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int index) const = 0;
    virtual const QVariant &value(int index) const = 0; // of the current row; invalid for null
};

// An in-memory table, for reports built from computed rows and for tests.
class MemoryDataSource : public DataSource
{
public:
    MemoryDataSource() = default;
    explicit MemoryDataSource(QStringList fieldNames) : m_fieldNames(std::move(fieldNames)) {}

    void setFieldNames(const QStringList &names) { m_fieldNames = names; }
    void addRow(std::vector<QVariant> row); // as many values as fields
    void clear() { m_rows.clear(); }
    int rowCount() const { return int(m_rows.size()); }
    std::vector<QVariant> &row(int index) { return m_rows.at(index); }

    void first() override { m_current = 0; }
    void next() override { ++m_current; }
    bool eof() const override { return m_current >= m_rows.size(); }
    int fieldCount() const override { return int(m_fieldNames.size()); }
    QString fieldName(int index) const override { return m_fieldNames.at(index); }
    const QVariant &value(int index) const override { return m_rows[m_current][index]; }

private:
    QStringList m_fieldNames;
    std::vector<std::vector<QVariant>> m_rows;
    size_t m_current = 0;
};

// What bands and their handlers read: the row being printed. To close a group before the next
// row starts, the pipeline reads one row ahead, so a forward-only dataset under it (a db::Query)
// already stands on the following row while a group footer prints. Band handlers therefore take
// the printing row's values from here (value("ID_INVENTARIO_PRODUTO")), not from the dataset.
class Pipeline
{
public:
    // Buffered: the current row is copied and the next one read ahead, for group breaks and for
    // the last row's values after the end (page footers, summaries). Direct: values come
    // straight from the source, for rows that need neither (the cells of a sub-report).
    enum class Cursor { Buffered, Direct };

    explicit Pipeline(DataSource *source = nullptr, QString name = {});

    const QString &name() const { return m_name; }
    DataSource *source() const { return m_source; }
    void setSource(DataSource *source);

    // The report drives these.
    void first(Cursor cursor = Cursor::Buffered); // first row becomes current
    void next(); // following row becomes current; atEnd() after the last
    bool atEnd() const { return !m_hasCurrent; }
    bool isLast() const { return !m_hasNext; } // Buffered only
    bool isEmpty() const { return m_rowNumber == 0 && !m_hasCurrent; }
    int rowNumber() const { return m_rowNumber; } // 1-based number of the current row
    int run() const { return m_run; } // counts first(): field indexes hold within one run

    int fieldIndex(const QString &fieldName) const; // -1 when the source has no such field
    QStringList fieldNames() const;

    // Values of the current row (Buffered: the last row once the end is passed; invalid before
    // first()).
    const QVariant &value(int index) const;
    QVariant value(const QString &fieldName) const; // raises ReportError for an unknown field
    // Value of the row after the current one; only valid while !isLast() (Buffered).
    const QVariant &nextValue(int index) const;

private:
    void readAhead();

    DataSource *m_source;
    QString m_name;
    QHash<QString, int> m_fieldIndex; // upper-case name -> index
    std::vector<QVariant> m_current;
    std::vector<QVariant> m_next;
    Cursor m_cursor = Cursor::Buffered;
    bool m_hasCurrent = false;
    bool m_hasNext = false;
    int m_rowNumber = 0;
    int m_run = 0;
};

} // namespace report
