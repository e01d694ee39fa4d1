/*
 * Presents a database query as report rows, a closed query counting as an empty one; first() and
 * next() drop the cached row, which value() reads again when asked.
 */
#include "QueryDataSource.h"

#include "db/Query.h"

namespace report {

void QueryDataSource::first()
{
    m_rowRead = false;
    if (m_query.active())
        m_query.first();
}

void QueryDataSource::next()
{
    m_rowRead = false;
    if (m_query.active())
        m_query.next();
}

bool QueryDataSource::eof() const
{
    return !m_query.active() || m_query.eof();
}

int QueryDataSource::fieldCount() const
{
    return m_query.active() ? m_query.fieldCount() : 0;
}

QString QueryDataSource::fieldName(int index) const
{
    return m_query.field(index).fieldName();
}

const QVariant &QueryDataSource::value(int index) const
{
    // Reopening the query does not clear m_rowRead, so first() has to come before the next
    // value().
    if (!m_rowRead) {
        m_row.resize(m_query.fieldCount());
        for (int i = 0; i < int(m_row.size()); ++i)
            m_row[i] = m_query.field(i).asVariant();
        m_rowRead = true;
    }
    return m_row.at(index);
}

} // namespace report
