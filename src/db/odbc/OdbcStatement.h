#pragma once

#include "../Backend.h"
#include "../BindValue.h"
#include "OdbcHandle.h"

#include <memory>
#include <string_view>
#include <vector>

namespace db::odbc {

// A statement prepared once on a session. Each fetched row is read whole into memory, so its
// values can be read in any order and more than once, whatever the driver allows. Asked for a
// fetch block, a statement of numbers and dates fetches arrays of rows (a block cursor): one
// call to the driver then brings a block, which is one round trip for a network driver.
class OdbcStatement final : public Statement
{
public:
    // emptyTextIsNull: the server is the embedded host database (see bindValue).
    OdbcStatement(std::shared_ptr<const Session> session, const QString &sql, bool emptyTextIsNull);

    int parameterCount() const override { return int(m_params.size()); }
    void bind(int index, const QVariant &value) override;
    void execute() override;
    bool next() override;
    void reset() override;
    void setFetchBlockBytes(long bytes) override { m_blockBytes = bytes; }

    int columnCount() const override { return int(m_columns.size()); }
    QString columnName(int column) const override { return m_columns.at(column).name; }
    FieldType columnType(int column) const override { return m_columns.at(column).type; }

    QVariant value(int column) override { return m_row.at(column); }

    // Rows one fetch brings: more than 1 once a block was asked for and could be had.
    SQLULEN rowsPerFetch() const { return m_arrayRows; }

private:
    // A parameter value and the buffer SQLBindParameter points at, kept until the next run.
    struct Param
    {
        BindValue value;
        SQL_TIMESTAMP_STRUCT timestamp = {};
        SQLLEN indicator = 0;
    };
    struct Column
    {
        QString name;
        FieldType type;
    };
    // One column's values in the fetched array, as the driver writes them, one text a row. Left
    // uninitialised: a short run keeps only the memory the driver wrote.
    struct ArrayColumn
    {
        std::unique_ptr<char[]> data;
        std::unique_ptr<SQLLEN[]> indicators;
    };

    void check(SQLRETURN rc) const;
    void bindParameter(SQLUSMALLINT number, Param &param);
    void describeColumns();
    QVariant readColumn(SQLUSMALLINT number, FieldType type);
    QVariant readText(SQLUSMALLINT number);
    // Rows in an array for the block asked for; 1 for row by row.
    SQLULEN arrayRows() const;
    void arrangeFetch();
    void readArrayRow();

    std::shared_ptr<const Session> m_session; // outlives the statement handle
    Handle<SQL_HANDLE_STMT> m_stmt;
    std::vector<Param> m_params;
    std::vector<Column> m_columns;
    bool m_described = false;
    bool m_cursorOpen = false;
    std::vector<QVariant> m_row; // null until a row is fetched
    std::vector<SQLWCHAR> m_chunk;
    bool m_emptyTextIsNull;
    long m_blockBytes = 0;
    SQLULEN m_arrayRows = 1; // rows a fetch brings, as set on the handle
    std::vector<ArrayColumn> m_array;
    SQLULEN m_fetched = 0; // rows the last array fetch brought
    SQLULEN m_arrayRow = 0;
};

// The value type of an ODBC column type.
FieldType fieldType(SQLSMALLINT sqlType);

// A number as a driver writes it: qint64 when whole and within 64 bits, else a double; text that
// is no number stays text.
QVariant numberFromText(std::string_view text);
// A date-time as a driver writes it: a number counts days since 1899-12-30, else ISO 8601 text.
QVariant dateTimeFromText(std::string_view text);

} // namespace db::odbc
