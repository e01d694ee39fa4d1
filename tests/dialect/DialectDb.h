#pragma once

#include "RawDb.h"

#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <stdexcept>

namespace dialecttest {

struct Rows
{
    QStringList columns;
    QList<QVariantList> rows; // NULL as an invalid QVariant
};

// SQLite's message for a statement that failed.
struct SqlError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The shared test database in memory, speaking the host's dialect. Statements go through
// hostdb::translate the way the backend sends them: '?' marks spread over the translated
// statements in order, the rows of the last one are the result.
class DialectDb
{
public:
    DialectDb();

    sqlite3 *handle() const { return m_raw.handle(); }

    void execRaw(const char *sql) { m_raw.exec(QString::fromUtf8(sql)); } // plain SQLite

    // Empty text and null bind as NULL; qint64/int, double and QString as themselves.
    Rows query(const QString &oracleSql, const QVariantList &params = {});
    QVariant value(const QString &oracleSql, const QVariantList &params = {});
    // Named parameters (:name, compared without regard to case), each occurrence bound.
    Rows queryNamed(const QString &oracleSql, const QVariantMap &params);

private:
    RawDb m_raw{QStringLiteral(":memory:")};
};

} // namespace dialecttest
