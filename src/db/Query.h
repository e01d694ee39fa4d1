#pragma once

#include "Backend.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Database;
class Query;

// Statement text as a list of lines; every change bumps a version so the query knows when to
// parse and prepare again.
class SqlLines
{
public:
    int count() const { return int(m_lines.size()); }
    const QString &operator[](int i) const { return m_lines.at(i); }
    const QStringList &lines() const { return m_lines; }
    QString text() const; // lines joined by '\n'

    void clear();
    void add(const QString &line);
    void insert(int index, const QString &line);
    void remove(int index);
    void set(int index, const QString &line);
    void setText(const QString &text); // split on line breaks
    int indexOf(const QString &line) const;

    unsigned version() const { return m_version; }

private:
    QStringList m_lines;
    unsigned m_version = 0;
};

class Param
{
public:
    explicit Param(QString name) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }
    const QVariant &value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }

    void setAsString(const QString &v) { m_value = v; }
    void setAsInteger(qint64 v) { m_value = v; }
    void setAsFloat(double v) { m_value = v; }
    void setAsDateTime(const QDateTime &v) { m_value = v; }
    void setValue(const QVariant &v) { m_value = v; }
    void clear() { m_value = QVariant(); }

private:
    QString m_name;
    QVariant m_value;
};

// One column of the open cursor; reads the current row of its query.
class Field
{
public:
    Field(Query &query, int index, QString name, FieldType type)
        : m_query(query), m_index(index), m_name(std::move(name)), m_type(type)
    {}

    const QString &fieldName() const { return m_name; }
    const QString &displayLabel() const { return m_name; }
    FieldType dataType() const { return m_type; }
    int index() const { return m_index; }

    bool visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }

    bool isNull() const;
    QVariant asVariant() const; // null as an invalid QVariant
    QString asString() const;   // null as empty text
    double asFloat() const;     // null as 0
    qint64 asInteger() const;   // null as 0
    QDateTime asDateTime() const;

private:
    Query &m_query;
    int m_index;
    QString m_name;
    FieldType m_type;
    bool m_visible = true;
};

// A statement on a named database: text as lines, named parameters, a forward cursor.
// Re-opening the same text reuses the prepared statement.
class Query
{
public:
    explicit Query(QString databaseName = QStringLiteral("Data_Base"));
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    const QString &databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name);

    SqlLines &sql() { return m_sql; }
    const SqlLines &sql() const { return m_sql; }

    int paramCount();
    Param &param(int index);
    Param &paramByName(const QString &name); // raises DatabaseError when absent
    Param *findParam(const QString &name);

    void open();  // runs the statement and positions on the first row
    void close(); // drops the cursor, keeps the prepared statement
    // The same for clean-up after another error, whose report must stay the one reported: never
    // raises. False when there was no cursor.
    bool closeCursor() noexcept;
    void execSql(); // runs a statement that returns no rows
    bool active() const { return m_active; }

    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_active && m_recordNo == 0 && m_eof; }
    void first(); // back to the first row; runs the statement again if the cursor moved
    void next();
    int recordNo() const { return m_recordNo; }          // 1-based number of the current row
    qint64 rowsFetched() const { return m_rowsFetched; } // rows read since the query was created

    // The rows of a run travel from a server in blocks of this many bytes of row data, as an
    // Oracle client fills its fetch buffer; 0 (the default) leaves the client's own block, 64 KB.
    // A long stream read whole asks for more: far fewer round trips across a network, for a
    // client buffer of a few megabytes. Takes effect at the next run.
    void setFetchBlockBytes(long bytes) { m_fetchBlockBytes = bytes; }

    int fieldCount() const { return int(m_fields.size()); }
    Field &field(int index) { return *m_fields.at(index); }
    Field &fieldByName(const QString &name); // raises DatabaseError when absent
    Field *findField(const QString &name);
    QStringList fieldNames() const;

    // Runs after every successful open, before the caller sees the rows.
    std::function<void(Query &)> afterOpen;

    Statement &statement() { return *m_stmt; } // for Field; valid while active
    Database &database();

private:
    friend class Database;
    void prepareIfChanged();
    void bindAll();
    void run();
    void detach(); // the connection goes away: drop the prepared statement

    QString m_databaseName;
    Database *m_database = nullptr; // where the prepared statement lives
    SqlLines m_sql;
    unsigned m_parsedVersion = ~0u;
    QString m_parsedText; // the text with positional marks, as prepared
    std::vector<std::unique_ptr<Param>> m_params;
    std::vector<int> m_markParam; // param index of each '?'
    std::unique_ptr<Statement> m_stmt;
    std::vector<std::unique_ptr<Field>> m_fields;
    bool m_active = false;
    bool m_eof = true;
    int m_recordNo = 0;
    qint64 m_rowsFetched = 0;
    long m_fetchBlockBytes = 0;
};

} // namespace db
