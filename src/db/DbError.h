#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// The one exception every database failure raises. message() is the database's own text
// (for Oracle, the ORA- lines) so the error translator can hand it back to the database.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message, const QString &sqlState = {},
                           int nativeCode = 0);

    const QString &message() const { return m_message; }
    const QString &sqlState() const { return m_sqlState; }
    int nativeCode() const { return m_nativeCode; }

    // The statement that was running, added as the error travels up; never part of message().
    const QString &statement() const { return m_statement; }
    void setStatement(const QString &sql) { m_statement = sql; }

private:
    QString m_message;
    QString m_sqlState;
    int m_nativeCode;
    QString m_statement;
};

// The error of a database file found damaged: what it means to the user, in the session's
// language, then the database's own words.
DatabaseError damagedDatabase(const QString &databaseText, int nativeCode);

} // namespace db
