/*
 * Runs SQL on a raw connection through objects whose destructors clean up. A Stmt is prepared when
 * built, takes its bindings, is stepped for rows and can be reset for another round; an error
 * while preparing, binding or stepping becomes an exception. Transaction and Savepoint undo their
 * work on leaving the scope unless commit() or release() succeeded first.
 */
#include "Stmt.h"

#include "db/DbError.h"
#include "db/sqlite/SqliteBackend.h"

#include <sqlite3.h>
#include <string>

namespace hostdb {

namespace {

[[noreturn]] void fail(sqlite3 *db)
{
    throw db::sqlite::lastError(db);
}

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK)
        fail(db);
}

} // namespace

Stmt::Stmt(sqlite3 *db, std::string_view sql) : m_db(db)
{
    // Only the first statement in sql is compiled. On an error SQLite leaves m_stmt null, so
    // nothing leaks although the destructor does not run after this throw.
    check(db, sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &m_stmt, nullptr));
}

Stmt::~Stmt()
{
    sqlite3_finalize(m_stmt);
}

Stmt &Stmt::bind(int index, qint64 value)
{
    check(m_db, sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

Stmt &Stmt::bind(int index, double value)
{
    check(m_db, sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

Stmt &Stmt::bind(int index, const QString &value)
{
    if (value.isNull())
        return bindNull(index);
    // utf8 dies on return, so SQLITE_TRANSIENT makes SQLite take its own copy.
    const QByteArray utf8 = value.toUtf8();
    check(m_db,
          sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

Stmt &Stmt::bind(int index, sqlite3_value *value)
{
    check(m_db, sqlite3_bind_value(m_stmt, index, value));
    return *this;
}

Stmt &Stmt::bindNull(int index)
{
    check(m_db, sqlite3_bind_null(m_stmt, index));
    return *this;
}

bool Stmt::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Read the message before reset, which may replace it.
    const db::DatabaseError error = db::sqlite::lastError(m_db);
    sqlite3_reset(m_stmt);
    throw error;
}

void Stmt::run()
{
    while (step()) {
    }
    reset();
}

void Stmt::reset()
{
    sqlite3_reset(m_stmt);
}

bool Stmt::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 Stmt::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Stmt::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QString Stmt::text(int column) const
{
    if (isNull(column))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
                             sqlite3_column_bytes(m_stmt, column));
}

void exec(sqlite3 *db, std::string_view sql)
{
    // A view need not end in a zero byte, which sqlite3_exec requires.
    const std::string text(sql);
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw db::sqlite::lastError(db);
}

Transaction::Transaction(sqlite3 *db) : m_db(db)
{
    exec(db, "BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // The result is ignored because a destructor must not throw.
    if (m_open)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    exec(m_db, "COMMIT");
    // Reached only when COMMIT succeeded; otherwise the destructor still rolls back.
    m_open = false;
}

Savepoint::Savepoint(sqlite3 *db) : m_db(db)
{
    exec(db, "SAVEPOINT hostdb");
}

Savepoint::~Savepoint()
{
    if (m_open) {
        // ROLLBACK TO leaves the savepoint on the stack, so RELEASE has to remove it. Nested
        // scopes share the name, and SQLite picks the innermost.
        sqlite3_exec(m_db, "ROLLBACK TO hostdb", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "RELEASE hostdb", nullptr, nullptr, nullptr);
    }
}

void Savepoint::release()
{
    exec(m_db, "RELEASE hostdb");
    m_open = false;
}

} // namespace hostdb
