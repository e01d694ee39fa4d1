/*
 * Runs SQL straight through the sqlite3 C API and reports failures as gtest expectations, so a
 * test carries on after one. value(), error() and count() share run(), which takes one statement
 * through prepare, step and finalize and hands back a value or an error text. exec() uses
 * sqlite3_exec, which accepts several statements in one string. The handle is null after a
 * successful close() or a release().
 */
#include "RawDb.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

RawDb::RawDb(const QString &path)
{
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &m_db), SQLITE_OK);
}

RawDb::RawDb() : RawDb(testsupport::tempDir() + QStringLiteral("/test.db")) {}

RawDb::~RawDb()
{
    if (m_db)
        sqlite3_close(m_db);
}

bool RawDb::close()
{
    // sqlite3_close refuses while statements are unfinalized and leaves the connection open, so
    // the handle is kept for the caller to finalize them and close again.
    const bool clean = sqlite3_close(m_db) == SQLITE_OK;
    if (clean)
        m_db = nullptr;
    return clean;
}

sqlite3 *RawDb::release()
{
    sqlite3 *db = m_db;
    m_db = nullptr;
    return db;
}

void RawDb::exec(const QString &sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << " in: " << sql.toStdString();
    sqlite3_free(message);
}

namespace {

struct Step
{
    QVariant value;
    QString error;
};

Step run(sqlite3 *db, const QString &sql)
{
    Step result;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        result.error = QString::fromUtf8(sqlite3_errmsg(db));
        // A failed prepare leaves stmt null, so there is nothing to finalize.
        return result;
    }
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        result.value = RawDb::columnValue(stmt, 0);
    } else if (rc != SQLITE_DONE) {
        // Read before the finalize, while the connection's message is still that of the step.
        result.error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    return result;
}

} // namespace

QVariant RawDb::columnValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_NULL:
        return {};
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
}

QVariant RawDb::value(const QString &sql)
{
    const Step step = run(m_db, sql);
    EXPECT_TRUE(step.error.isEmpty()) << step.error.toStdString() << " in: " << sql.toStdString();
    return step.value;
}

QString RawDb::error(const QString &sql)
{
    return run(m_db, sql).error;
}

int RawDb::count(const QString &table)
{
    return value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}
