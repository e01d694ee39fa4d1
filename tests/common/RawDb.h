#pragma once

#include <QString>
#include <QVariant>
#include <sqlite3.h>

// The SQLite file of a test (or ":memory:"): a connection straight through the sqlite3 API, as the
// host would hold it, with just enough to run statements and ask for one value or the error a
// statement ends with. Every suite builds its databases on it.
class RawDb
{
public:
    explicit RawDb(const QString &path);
    // A fresh, empty file of the test.
    RawDb();
    ~RawDb();
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    sqlite3 *handle() const { return m_db; }
    sqlite3 *release(); // the caller closes it
    // Closes the connection; false when someone left statements open on it.
    bool close();

    void exec(const QString &sql); // fails the test on error
    // First column of the first row: null QVariant for NULL or no row; qlonglong, double, QString.
    QVariant value(const QString &sql);
    // The error text the statement fails with; empty when it succeeds.
    QString error(const QString &sql);
    int count(const QString &table);

    // One column of the current row: null QVariant for NULL; qlonglong, double or QString.
    static QVariant columnValue(sqlite3_stmt *stmt, int column);

private:
    sqlite3 *m_db = nullptr;
};
