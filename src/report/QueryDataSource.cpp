/*
 * Presents a query as report rows. An inactive query is not moved and answers with no fields and
 * an immediate end, so callers that respect eof() and fieldCount() never ask it for a field.
 */
#include "QueryDataSource.h"

#include "db/Query.h"

namespace report {

void QueryDataSource::first()
{
    if (m_query.active())
        m_query.first();
}

void QueryDataSource::next()
{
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

QVariant QueryDataSource::value(int index) const
{
    return m_query.field(index).asVariant();
}

} // namespace report
