#pragma once

#include <QString>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace hostdb {

// A statement prepared on a raw connection for the length of one scope. Failures raise
// db::DatabaseError with SQLite's own message.
class Stmt
{
public:
    Stmt(sqlite3 *db, std::string_view sql);
    ~Stmt();
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    sqlite3_stmt *get() const { return m_stmt; }

    // Indexes are 1-based, as in SQLite.
    Stmt &bind(int index, qint64 value);
    Stmt &bind(int index, int value) { return bind(index, qint64(value)); }
    Stmt &bind(int index, double value);
    Stmt &bind(int index, const QString &value); // null QString binds NULL
    Stmt &bind(int index, sqlite3_value *value);
    Stmt &bindNull(int index);

    bool step();  // true while there is a row
    void run();   // steps to the end and resets, keeping the bindings
    void reset(); // back to the start, keeping the bindings

    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const; // NULL as a null QString

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Runs one or more statements that return no rows.
void exec(sqlite3 *db, std::string_view sql);

// BEGIN IMMEDIATE ... COMMIT, rolled back when the scope is left without commit().
class Transaction
{
public:
    explicit Transaction(sqlite3 *db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    sqlite3 *m_db;
    bool m_open = true;
};

// A savepoint: a transaction of its own outside one, a nested part inside one. Rolled back
// when the scope is left without release().
class Savepoint
{
public:
    explicit Savepoint(sqlite3 *db);
    ~Savepoint();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

    void release();

private:
    sqlite3 *m_db;
    bool m_open = true;
};

} // namespace hostdb
