#pragma once

#include "report/Pipeline.h"

namespace db {
class Query;
}

namespace report {

// The rows of a query of the database layer. The query is opened (and reopened, for example by
// a band handler) by its owner; while it is closed the source has no rows.
class QueryDataSource : public DataSource
{
public:
    explicit QueryDataSource(db::Query &query) : m_query(query) {}

    db::Query &query() const { return m_query; }

    void first() override;
    void next() override;
    bool eof() const override;
    int fieldCount() const override;
    QString fieldName(int index) const override;
    const QVariant &value(int index) const override;

private:
    db::Query &m_query;
    mutable std::vector<QVariant> m_row; // the current row, read on first use
    mutable bool m_rowRead = false;
};

} // namespace report
