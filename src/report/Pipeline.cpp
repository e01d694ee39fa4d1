/*
 * Turns a forward-only source into a current row and, when Buffered, a copy of the row after it.
 * first() positions the source, rebuilds the name index and makes the first row current; each
 * later next() swaps the two row buffers and refills the spare one. With a Direct cursor no row is
 * copied and values come from the source itself.
 */
#include "Pipeline.h"

#include "ReportError.h"

namespace report {

namespace {
const QVariant &invalidValue()
{
    // Static, so that the value() functions can return a reference to it that outlives the call.
    static const QVariant invalid;
    return invalid;
}
} // namespace

void MemoryDataSource::addRow(std::vector<QVariant> row)
{
    // Pads a short row with invalid values and cuts a long one to the present number of fields, so
    // the field names must be set before rows are added.
    row.resize(m_fieldNames.size());
    m_rows.push_back(std::move(row));
}

Pipeline::Pipeline(DataSource *source, QString name) : m_source(source), m_name(std::move(name)) {}

void Pipeline::setSource(DataSource *source)
{
    m_source = source;
    m_fieldIndex.clear();
    m_hasCurrent = m_hasNext = false;
    m_rowNumber = 0;
    ++m_run;
}

void Pipeline::first(Cursor cursor)
{
    ++m_run;
    m_cursor = cursor;
    m_fieldIndex.clear();
    m_hasCurrent = m_hasNext = false;
    m_rowNumber = 0;
    if (!m_source)
        return;
    m_source->first();
    for (int i = 0; i < m_source->fieldCount(); ++i)
        m_fieldIndex.insert(m_source->fieldName(i).toUpper(), i);
    if (m_cursor == Cursor::Direct) {
        m_hasCurrent = !m_source->eof();
        m_rowNumber = m_hasCurrent ? 1 : 0;
        return;
    }
    // With rows A and B, readAhead() copies A into m_next, then next() makes A current and reads
    // B. With no rows, next() finds nothing waiting and atEnd() stays true.
    readAhead();
    next();
}

void Pipeline::next()
{
    if (m_cursor == Cursor::Direct) {
        if (m_hasCurrent) {
            m_source->next();
            m_hasCurrent = !m_source->eof();
            m_rowNumber += m_hasCurrent ? 1 : 0;
        }
        return;
    }
    if (!m_hasNext) {
        m_hasCurrent = false; // the last row's values stay readable
        return;
    }
    // The swap passes the row on without copying its values and leaves the old buffer for
    // readAhead() to overwrite.
    std::swap(m_current, m_next);
    m_hasCurrent = true;
    ++m_rowNumber;
    m_source->next();
    readAhead();
}

void Pipeline::readAhead()
{
    m_hasNext = !m_source->eof();
    if (!m_hasNext)
        return;
    const int count = m_source->fieldCount();
    m_next.resize(count);
    for (int i = 0; i < count; ++i)
        m_next[i] = m_source->value(i);
}

int Pipeline::fieldIndex(const QString &fieldName) const
{
    if (m_fieldIndex.isEmpty() && m_source) {
        // Before the first row: ask the source directly.
        for (int i = 0; i < m_source->fieldCount(); ++i) {
            if (m_source->fieldName(i).compare(fieldName, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
    return m_fieldIndex.value(fieldName.toUpper(), -1);
}

QStringList Pipeline::fieldNames() const
{
    QStringList names;
    for (int i = 0; m_source && i < m_source->fieldCount(); ++i)
        names << m_source->fieldName(i);
    return names;
}

const QVariant &Pipeline::value(int index) const
{
    if (m_cursor == Cursor::Direct) {
        // m_hasCurrent is tested first because it is false whenever there is no source, which
        // keeps m_source from being used while null.
        if (!m_hasCurrent || index < 0 || index >= m_source->fieldCount())
            return invalidValue();
        return m_source->value(index);
    }
    if (index < 0 || index >= int(m_current.size()))
        return invalidValue();
    return m_current[index];
}

QVariant Pipeline::value(const QString &fieldName) const
{
    const int index = fieldIndex(fieldName);
    if (index < 0) {
        throw ReportError(
            QStringLiteral("The pipeline %1 has no field %2.")
                .arg(m_name.isEmpty() ? QStringLiteral("(unnamed)") : m_name, fieldName));
    }
    return value(index);
}

const QVariant &Pipeline::nextValue(int index) const
{
    if (!m_hasNext || index < 0 || index >= int(m_next.size()))
        return invalidValue();
    return m_next[index];
}

} // namespace report
