#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <stdexcept>

struct sqlite3;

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

// An in-memory connection that speaks the host's dialect. Statements go through
// hostdb::translate the way the backend sends them: '?' marks spread over the translated
// statements in order, the rows of the last one are the result.
class DialectDb
{
public:
    DialectDb();
    ~DialectDb();
    DialectDb(const DialectDb &) = delete;
    DialectDb &operator=(const DialectDb &) = delete;

    sqlite3 *handle() const { return m_db; }

    void execRaw(const char *sql); // plain SQLite, for fixtures

    // Empty text and null bind as NULL; qint64/int, double and QString as themselves.
    Rows query(const QString &oracleSql, const QVariantList &params = {});
    QVariant value(const QString &oracleSql, const QVariantList &params = {});
    // Named parameters (:name, compared without regard to case), each occurrence bound.
    Rows queryNamed(const QString &oracleSql, const QVariantMap &params);

private:
    sqlite3 *m_db = nullptr;
};

} // namespace dialecttest
