#include "OdbcStatement.h"

#include "../sqlite/PageChecksums.h"

#include "OdbcText.h"

#include "OdbcApi.h"
#include <algorithm>
#include <charconv>
#include <string>

namespace db::odbc {

namespace {

// Long text is read in pieces of this many UTF-16 units (the last one holds the terminator).
constexpr size_t kChunkUnits = 4096;
// Longer strings are sent as long text; Oracle's VARCHAR2 ends at 4000.
constexpr qsizetype kLongTextUnits = 4000;
// A number or date as the driver writes it, terminator included.
constexpr SQLLEN kNumberBytes = 128;

bool isNumberOrDate(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::Float || type == FieldType::Date ||
           type == FieldType::DateTime;
}

QVariant numberOrDate(std::string_view text, FieldType type)
{
    return type == FieldType::Integer || type == FieldType::Float ? numberFromText(text)
                                                                  : dateTimeFromText(text);
}

SQL_TIMESTAMP_STRUCT toTimestamp(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return {SQLSMALLINT(d.year()),           SQLUSMALLINT(d.month()),  SQLUSMALLINT(d.day()),
            SQLUSMALLINT(t.hour()),          SQLUSMALLINT(t.minute()), SQLUSMALLINT(t.second()),
            SQLUINTEGER(t.msec()) * 1000000u};
}

} // namespace

FieldType fieldType(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return FieldType::String;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
        return FieldType::Integer;
    case SQL_BIGINT: // wider than an integer field
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        // The host's NUMBER columns, whatever their precision: its forms expect floating-point
        // fields there, as the embedded host database gives them.
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return FieldType::Float;
    case SQL_TYPE_DATE:
    case SQL_DATE: // what a host on ODBC 2 sees
                   // The host's DATE holds a time of day too.
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return FieldType::DateTime;
    default:
        return FieldType::Other;
    }
}

OdbcStatement::OdbcStatement(std::shared_ptr<const Session> session, const QString &sql,
                             bool emptyTextIsNull)
    : m_session(std::move(session)), m_stmt(m_session->dbc()), m_chunk(kChunkUnits),
      m_emptyTextIsNull(emptyTextIsNull)
{
    check(SQLPrepareW(m_stmt.get(), sqlText(sql), SQL_NTS));
    SQLSMALLINT count = 0;
    check(SQLNumParams(m_stmt.get(), &count));
    m_params.resize(size_t(count));
}

void OdbcStatement::check(SQLRETURN rc) const
{
    if (SQL_SUCCEEDED(rc))
        return;
    DatabaseError error = diagnostics(SQL_HANDLE_STMT, m_stmt.get(), rc);
    // The SQLite driver gives only SQLite's primary code: a page its checksum refused reads
    // as a plain "disk I/O error" (10), a damaged structure as SQLITE_CORRUPT (11).
    constexpr int kIoError = 10;
    constexpr int kCorrupt = 11;
    if (m_emptyTextIsNull && (error.nativeCode() == kCorrupt ||
                              (error.nativeCode() == kIoError && sqlite::refusedPages() > 0)))
        throw damagedDatabase(error.message(), error.nativeCode());
    throw error;
}

void OdbcStatement::bind(int index, const QVariant &value)
{
    m_params.at(index).value = bindValue(value, m_emptyTextIsNull);
}

void OdbcStatement::execute()
{
    reset();
    for (size_t i = 0; i < m_params.size(); ++i)
        bindParameter(SQLUSMALLINT(i + 1), m_params[i]);
    const SQLRETURN rc = SQLExecute(m_stmt.get());
    if (rc != SQL_NO_DATA) // a searched UPDATE or DELETE that touched no row
        check(rc);
    if (!m_described)
        describeColumns();
    m_cursorOpen = !m_columns.empty();
    if (m_cursorOpen)
        arrangeFetch();
}

bool OdbcStatement::next()
{
    if (!m_cursorOpen)
        return false;
    if (m_arrayRows > 1 && ++m_arrayRow < m_fetched) {
        readArrayRow();
        return true;
    }
    const SQLRETURN rc = SQLFetch(m_stmt.get());
    m_arrayRow = 0;
    if (!SQL_SUCCEEDED(rc))
        m_fetched = 0; // a failed fetch leaves no rows of its array to read on
    if (rc == SQL_NO_DATA || (m_arrayRows > 1 && SQL_SUCCEEDED(rc) && m_fetched == 0)) {
        m_cursorOpen = false;
        m_row.assign(m_columns.size(), QVariant());
        return false;
    }
    check(rc);
    if (m_arrayRows > 1) {
        readArrayRow();
        return true;
    }
    // In column order: drivers need not serve SQLGetData in any other.
    for (size_t c = 0; c < m_columns.size(); ++c)
        m_row[c] = readColumn(SQLUSMALLINT(c + 1), m_columns[c].type);
    return true;
}

void OdbcStatement::reset()
{
    // Closing a cursor that is not open is harmless, and a failure here leaves nothing to undo.
    SQLFreeStmt(m_stmt.get(), SQL_CLOSE);
    m_cursorOpen = false;
    m_fetched = 0;
    m_arrayRow = 0;
    m_row.assign(m_columns.size(), QVariant());
}

SQLULEN OdbcStatement::arrayRows() const
{
    if (m_blockBytes <= 0)
        return 1;
    // A text has no size the array could trust: SQLite keeps text longer than its column says,
    // and a driver need not let the rest of a value be read on a row of an array.
    if (!std::all_of(m_columns.begin(), m_columns.end(),
                     [](const Column &column) { return isNumberOrDate(column.type); }))
        return 1;
    // 8 bytes a number or date, as the block counts them (see RoundTrips).
    return SQLULEN(std::max(1L, m_blockBytes / (8 * long(m_columns.size()))));
}

// Bound once for as long as the block stays the same: the bindings outlive the runs.
void OdbcStatement::arrangeFetch()
{
    const SQLULEN rows = arrayRows();
    if (rows == m_arrayRows)
        return;
    check(SQLFreeStmt(m_stmt.get(), SQL_UNBIND));
    m_array.clear();
    m_arrayRows = 1;
    check(SQLSetStmtAttr(m_stmt.get(), SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(rows), 0));
    check(SQLSetStmtAttr(m_stmt.get(), SQL_ATTR_ROWS_FETCHED_PTR, rows > 1 ? &m_fetched : nullptr,
                         0));
    if (rows > 1) {
        m_array.resize(m_columns.size());
        for (size_t c = 0; c < m_columns.size(); ++c) {
            ArrayColumn &values = m_array[c];
            values.data = std::make_unique_for_overwrite<char[]>(size_t(kNumberBytes) * rows);
            values.indicators = std::make_unique_for_overwrite<SQLLEN[]>(rows);
            check(SQLBindCol(m_stmt.get(), SQLUSMALLINT(c + 1), SQL_C_CHAR, values.data.get(),
                             kNumberBytes, values.indicators.get()));
        }
    }
    m_arrayRows = rows;
}

void OdbcStatement::readArrayRow()
{
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const ArrayColumn &values = m_array[c];
        const SQLLEN indicator = values.indicators[m_arrayRow];
        const char *text = values.data.get() + size_t(kNumberBytes) * m_arrayRow;
        m_row[c] = indicator == SQL_NULL_DATA
                       ? QVariant()
                       : numberOrDate(std::string_view(text, size_t(std::clamp<SQLLEN>(
                                                                 indicator, 0, kNumberBytes - 1))),
                                      m_columns[c].type);
    }
}

void OdbcStatement::bindParameter(SQLUSMALLINT number, Param &param)
{
    BindValue &v = param.value;
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    SQLPOINTER data = &v.integer; // never read for NULL, but some drivers want an address
    SQLLEN length = 0;
    param.indicator = SQL_NULL_DATA;
    switch (v.kind) {
    case BindValue::Kind::Null:
        break;
    case BindValue::Kind::Integer:
        param.indicator = 0;
        cType = SQL_C_SBIGINT;
        sqlType = SQL_BIGINT;
        size = 0;
        break;
    case BindValue::Kind::Real:
        param.indicator = 0;
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        size = 0;
        data = &v.real;
        break;
    case BindValue::Kind::DateTime: {
        const QDateTime &dt = v.dateTime;
        param.timestamp = toTimestamp(dt);
        param.indicator = 0;
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        // Whole seconds go without a fraction, the way a DATE column holds them.
        size = dt.time().msec() ? 23 : 19;
        digits = dt.time().msec() ? 3 : 0;
        data = &param.timestamp;
        length = sizeof param.timestamp;
        break;
    }
    case BindValue::Kind::Text:
        length = param.indicator = SQLLEN(v.text.size() * sizeof(SQLWCHAR));
        size = SQLULEN(std::max<qsizetype>(1, v.text.size()));
        sqlType = v.text.size() > kLongTextUnits ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        data = sqlText(v.text);
        break;
    }
    check(SQLBindParameter(m_stmt.get(), number, SQL_PARAM_INPUT, cType, sqlType, size, digits,
                           data, length, &param.indicator));
}

void OdbcStatement::describeColumns()
{
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(m_stmt.get(), &count));
    m_columns.clear();
    std::vector<SQLWCHAR> name(256);
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
        SQLSMALLINT nameLength = 0, sqlType = 0, scale = 0, nullable = 0;
        SQLULEN precision = 0;
        check(SQLDescribeColW(m_stmt.get(), c, name.data(), SQLSMALLINT(name.size()), &nameLength,
                              &sqlType, &precision, &scale, &nullable));
        if (nameLength >= SQLSMALLINT(name.size())) { // a longer name than the buffer: again
            name.resize(size_t(nameLength) + 1);
            check(SQLDescribeColW(m_stmt.get(), c, name.data(), SQLSMALLINT(name.size()),
                                  &nameLength, &sqlType, &precision, &scale, &nullable));
        }
        m_columns.push_back({fromSqlText(name.data(), qsizetype(name.size())), fieldType(sqlType)});
    }
    m_row.assign(m_columns.size(), QVariant());
    m_described = true;
}

QVariant numberFromText(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '+'))
        text.remove_prefix(1);
    const char *end = text.data() + text.size();
    qint64 whole = 0;
    const std::from_chars_result integer = std::from_chars(text.data(), end, whole);
    if (integer.ec == std::errc() && integer.ptr == end)
        return QVariant(qlonglong(whole));
    double number = 0;
    const std::from_chars_result fraction = std::from_chars(text.data(), end, number);
    if (fraction.ec == std::errc() && fraction.ptr == end)
        return QVariant(number);
    // A server's national settings may give a decimal comma; numbers carry no group marks.
    if (text.find(',') != std::string_view::npos && text.find('.') == std::string_view::npos) {
        std::string decimal(text);
        std::replace(decimal.begin(), decimal.end(), ',', '.');
        return numberFromText(decimal);
    }
    return QVariant(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

QVariant dateTimeFromText(std::string_view text)
{
    const QVariant number = numberFromText(text);
    if (number.typeId() != QMetaType::QString)
        return QVariant(daysToDateTime(number.toDouble()));
    const QDateTime value = isoToDateTime(number.toString());
    return value.isValid() ? QVariant(value) : number;
}

QVariant OdbcStatement::readColumn(SQLUSMALLINT number, FieldType type)
{
    if (!isNumberOrDate(type))
        return readText(number);
    // Numbers and dates as the text the driver gives: exact where a double is not (a decimal
    // above 2^53), free of a driver's notion of a date (the embedded host database keeps days
    // since 1899-12-30, Oracle's DATE arrives as yyyy-mm-dd hh:mm:ss), and a loosely typed
    // driver may still hand a fraction to a column it called integer.
    char text[kNumberBytes];
    SQLLEN indicator = 0;
    check(SQLGetData(m_stmt.get(), number, SQL_C_CHAR, text, sizeof text, &indicator));
    if (indicator == SQL_NULL_DATA)
        return {};
    return numberOrDate(
        std::string_view(text, size_t(std::clamp<SQLLEN>(indicator, 0, sizeof text - 1))), type);
}

// Text of any length: each call returns the next piece; a piece that filled the buffer is
// reported with SQL_SUCCESS_WITH_INFO and a length that is too large or unknown (SQL_NO_TOTAL).
QVariant OdbcStatement::readText(SQLUSMALLINT number)
{
    const SQLLEN bufferBytes = SQLLEN(m_chunk.size() * sizeof(SQLWCHAR));
    const qsizetype room = qsizetype(m_chunk.size()) - 1; // the driver adds a terminator
    QString text;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(m_stmt.get(), number, SQL_C_WCHAR, m_chunk.data(), bufferBytes, &indicator);
        if (rc == SQL_NO_DATA) // the previous piece was the last
            break;
        check(rc);
        if (indicator == SQL_NULL_DATA)
            return {};
        const bool partial =
            rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator >= bufferBytes);
        const qsizetype units = partial ? room : qsizetype(indicator / SQLLEN(sizeof(SQLWCHAR)));
        text.append(reinterpret_cast<const QChar *>(m_chunk.data()), units);
        if (!partial)
            break;
    }
    return QVariant(text);
}

} // namespace db::odbc
