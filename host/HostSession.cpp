#include "HostSession.h"

#include "PageChecksums.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <stdexcept>
#include <strings.h>
#include <unistd.h>
#include <utility>

namespace {

std::string odbcDiagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    std::string text;
    SQLCHAR state[6];
    SQLCHAR message[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1; SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message,
                                          &length) == SQL_SUCCESS;
         ++i) {
        if (!text.empty())
            text += '\n';
        text += reinterpret_cast<const char *>(message);
    }
    return text.empty() ? std::string("unknown ODBC error") : text;
}

void checkOdbc(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char *what)
{
    if (!SQL_SUCCEEDED(rc))
        throw std::runtime_error(std::string(what) + ": " + odbcDiagnostics(type, handle));
}

std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The value of a key of an ODBC connection string (keys without regard to case, a value in
// braces without them); empty when the key is missing.
std::string connectionValue(const std::string &connectionString, const char *key)
{
    size_t start = 0;
    while (start <= connectionString.size()) {
        size_t end = start;
        bool braced = false;
        while (end < connectionString.size() && (braced || connectionString[end] != ';')) {
            if (connectionString[end] == '{')
                braced = true;
            else if (connectionString[end] == '}')
                braced = false;
            ++end;
        }
        const std::string pair = connectionString.substr(start, end - start);
        const auto eq = pair.find('=');
        if (eq != std::string::npos && strcasecmp(trimmed(pair.substr(0, eq)).c_str(), key) == 0) {
            std::string value = trimmed(pair.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '{' && value.back() == '}')
                value = value.substr(1, value.size() - 2);
            return value;
        }
        start = end + 1;
    }
    return {};
}

bool saysHostDatabase(const std::string &connectionString)
{
    const char *setting = std::getenv("SUMARIO_ODBC_SERVER");
    if (setting && strcasecmp(setting, "hostdb") == 0)
        return true;
    std::string pairs = ";";
    for (const char c : connectionString) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            pairs += char(std::tolower(static_cast<unsigned char>(c)));
    }
    pairs += ';';
    return pairs.find(";sumarioserver=hostdb;") != std::string::npos;
}

std::string uriOf(const std::string &path, const char *query)
{
    std::string name = "file:";
    for (const unsigned char c : path) {
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        name += std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_'
                    ? std::string(1, char(c))
                    : std::string(escaped);
    }
    return name + query;
}

} // namespace

HostSession::~HostSession()
{
    close();
}

void HostSession::openFile(const std::string &path)
{
    m_path = path;
    std::string name = path;
    int flags = SQLITE_OPEN_READWRITE;
    // A file the host may not write is read as others commit it, through their write-ahead log.
    // With no log there nobody is writing, and it is read as it stands, without side files made
    // beside a file that is not the host's.
    if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0) {
        const bool othersWrite = access((path + "-wal").c_str(), F_OK) == 0;
        name = uriOf(path, othersWrite ? "?mode=ro" : "?immutable=1");
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    }
    // Others work on the same file: from the first statement on, wait for their write to end
    // rather than fail at once. SQLite reads the file only at that statement: one that is no
    // database fails here.
    if (sqlite3_open_v2(name.c_str(), &m_sqlite, flags, nullptr) != SQLITE_OK ||
        sqlite3_busy_timeout(m_sqlite, 5000) != SQLITE_OK ||
        sqlite3_exec(m_sqlite, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
        std::string message = m_sqlite ? sqlite3_errmsg(m_sqlite) : "out of memory";
        const int code = m_sqlite ? sqlite3_extended_errcode(m_sqlite) : SQLITE_NOMEM;
        if (db::sqlite::meansDamaged(code))
            message = "the file is damaged (" + message + ")";
        sqlite3_close(m_sqlite);
        m_sqlite = nullptr;
        throw std::runtime_error("cannot open the host database " + path + ": " + message);
    }
    // Readers and the one writer run side by side (an older file changes for good).
    if (!sqlite3_db_readonly(m_sqlite, "main"))
        sqlite3_exec(m_sqlite, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // As the library's own connections: the file mapped, a page cache for what statements build
    // that also bounds each sort's memory.
    sqlite3_exec(m_sqlite, "PRAGMA mmap_size = 268435456; PRAGMA cache_size = -16384", nullptr,
                 nullptr, nullptr);
}

namespace {

// An empty file is an empty database to SQLite; any other starts with SQLite's header.
bool looksLikeSqlite(const std::string &path)
{
    static const char header[] = "SQLite format 3";
    char start[sizeof header] = {};
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return true; // the driver says why it cannot open it
    const size_t got = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
    return got == 0 || (got == sizeof start && std::memcmp(start, header, sizeof header) == 0);
}

} // namespace

void HostSession::openOdbc(const std::string &connectionString)
{
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw std::runtime_error("cannot allocate an ODBC environment");
    m_odbcEnv = env;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    checkOdbc(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env,
              "cannot allocate an ODBC connection");
    m_odbcDbc = dbc;
    m_odbcHostDatabase = saysHostDatabase(connectionString);
    // ODBC passes the length in a 16-bit count: a longer string would arrive cut.
    if (connectionString.size() > size_t(SHRT_MAX))
        throw std::runtime_error("the ODBC connection string is longer than " +
                                 std::to_string(SHRT_MAX) + " characters");
    // The SQLite driver makes an empty file for a database that is not there.
    const std::string database = connectionValue(connectionString, "Database");
    if (m_odbcHostDatabase && !database.empty() && access(database.c_str(), F_OK) != 0)
        throw std::runtime_error("no host database at " + database +
                                 " (create one with: hostdb create FILE)");
    // The SQLite driver reads the file only at its first statement, and a statement it fails
    // on a file that is no database leaks in the driver: the file's own header says so first.
    if (m_odbcHostDatabase && !database.empty() && !looksLikeSqlite(database))
        throw std::runtime_error("cannot open the host database: file is not a database");
    std::string in = connectionString;
    checkOdbc(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR *>(in.data()),
                               SQLSMALLINT(in.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, dbc, "cannot connect through ODBC");
    // The SQLite driver reads the file only at the first statement: one that is no database
    // fails here, as with --db.
    if (m_odbcHostDatabase)
        execute("SELECT count(*) FROM sqlite_schema", "cannot open the host database");
}

void HostSession::execute(const std::string &sql, const char *what)
{
    if (m_sqlite) {
        if (sqlite3_exec(m_sqlite, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(m_sqlite));
        return;
    }
    auto *dbc = static_cast<SQLHDBC>(m_odbcDbc);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    checkOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc, what);
    std::string text = sql;
    const SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR *>(text.data()), SQL_NTS);
    const std::string error =
        SQL_SUCCEEDED(rc) ? std::string() : odbcDiagnostics(SQL_HANDLE_STMT, stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (!error.empty())
        throw std::runtime_error(std::string(what) + ": " + error);
}

void HostSession::writeHandOver(const std::vector<std::pair<std::string, std::string>> &parameters)
{
    // On the host's Oracle the hand-over rows are the session's own. On the embedded host
    // database a temporary table of the connection, named as the host's table and shaped after
    // it, hides that table from this connection alone: another host's rows are out of reach,
    // these are out of everyone else's, and they go with the connection however it ends.
    if (m_sqlite || m_odbcHostDatabase) {
        try {
            execute("CREATE TEMP TABLE IF NOT EXISTS QUELA__QUELA_SESSION AS "
                    "SELECT * FROM main.QUELA__QUELA_SESSION WHERE 0",
                    "cannot write the hand-over rows");
        } catch (const std::runtime_error &) {
            // A file without the host's table: with nothing to hand over, the library says
            // what it misses.
            if (!parameters.empty())
                throw;
        }
    }
    int position = 0;
    for (const auto &[name, value] : parameters) {
        const std::string rowName = "*BDE*" + name;
        ++position;
        if (m_sqlite) {
            sqlite3_stmt *stmt = nullptr;
            const char *sql =
                "INSERT INTO QUELA__QUELA_SESSION (NAME, N_VALUE, C_VALUE) VALUES (?, ?, ?)";
            if (sqlite3_prepare_v2(m_sqlite, sql, -1, &stmt, nullptr) != SQLITE_OK)
                throw std::runtime_error(std::string("cannot write the hand-over rows: ") +
                                         sqlite3_errmsg(m_sqlite));
            sqlite3_bind_text(stmt, 1, rowName.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(stmt, 2, position);
            sqlite3_bind_text(stmt, 3, value.c_str(), -1, SQLITE_TRANSIENT);
            const int rc = sqlite3_step(stmt);
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE)
                throw std::runtime_error(std::string("cannot write the hand-over rows: ") +
                                         sqlite3_errmsg(m_sqlite));
        } else {
            SQLHSTMT stmt = SQL_NULL_HSTMT;
            auto *dbc = static_cast<SQLHDBC>(m_odbcDbc);
            checkOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc,
                      "cannot write the hand-over rows");
            std::string nameText = rowName;
            std::string valueText = value;
            SQLINTEGER n = position;
            SQLLEN nameLength = SQLLEN(nameText.size());
            SQLLEN valueLength = SQLLEN(valueText.size());
            SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, nameText.size(), 0,
                             nameText.data(), 0, &nameLength);
            SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &n, 0,
                             nullptr);
            SQLBindParameter(stmt, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, valueText.size(), 0,
                             valueText.data(), 0, &valueLength);
            // The embedded host database names the host's schema.table schema__table.
            std::string sql = m_odbcHostDatabase ? "insert into QUELA__QUELA_SESSION (name, "
                                                   "n_value, c_value) values (?, ?, ?)"
                                                 : "insert into quela.quela_session (name, "
                                                   "n_value, c_value) values (?, ?, ?)";
            const SQLRETURN rc =
                SQLExecDirect(stmt, reinterpret_cast<SQLCHAR *>(sql.data()), SQL_NTS);
            const std::string error =
                SQL_SUCCEEDED(rc) ? std::string() : odbcDiagnostics(SQL_HANDLE_STMT, stmt);
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            if (!error.empty())
                throw std::runtime_error("cannot write the hand-over rows: " + error);
        }
    }
    // The user's language is the session's too, as a host's login sets it.
    for (const auto &[name, value] : parameters) {
        if (name == "LANGUAGE" && (m_sqlite || m_odbcHostDatabase))
            setSessionLanguage(value);
    }
}

void HostSession::setSessionLanguage(const std::string &language)
{
    // As a host's login sets NLS_LANGUAGE; the embedded host database keeps a session's
    // parameters in a temporary table, which is the connection's own and goes with it.
    static const char *const names[] = {"BRAZILIAN PORTUGUESE", "LATIN AMERICAN SPANISH",
                                        "AMERICAN"};
    const char *name = language == "2" ? names[1] : language == "3" ? names[2] : names[0];
    const std::string statements[] = {
        "CREATE TEMP TABLE IF NOT EXISTS NLS_SESSION_PARAMETERS (PARAMETER VARCHAR2(30) PRIMARY "
        "KEY, VALUE VARCHAR2(64))",
        std::string("INSERT OR REPLACE INTO NLS_SESSION_PARAMETERS VALUES ('NLS_LANGUAGE', '") +
            name + "')"};
    for (const std::string &sql : statements)
        execute(sql, "cannot set the session's language");
}

long HostSession::handOverRowsLeft()
{
    const std::string embedded =
        "SELECT COUNT(*) FROM QUELA__QUELA_SESSION WHERE NAME LIKE '*BDE*%'";
    if (m_sqlite) {
        sqlite3_stmt *stmt = nullptr;
        long count = -1;
        if (sqlite3_prepare_v2(m_sqlite, embedded.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            count = long(sqlite3_column_int64(stmt, 0));
        sqlite3_finalize(stmt);
        if (count < 0)
            throw std::runtime_error(std::string("cannot read the hand-over rows: ") +
                                     sqlite3_errmsg(m_sqlite));
        return count;
    }
    auto *dbc = static_cast<SQLHDBC>(m_odbcDbc);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    checkOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc,
              "cannot read the hand-over rows");
    std::string sql = m_odbcHostDatabase
                          ? embedded
                          : "select count(*) from quela.quela_session where name like '*BDE*%'";
    SQLINTEGER count = -1;
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR *>(sql.data()), SQL_NTS);
    if (SQL_SUCCEEDED(rc))
        rc = SQLFetch(stmt);
    if (SQL_SUCCEEDED(rc))
        rc = SQLGetData(stmt, 1, SQL_C_SLONG, &count, 0, &indicator);
    const std::string error =
        SQL_SUCCEEDED(rc) ? std::string() : odbcDiagnostics(SQL_HANDLE_STMT, stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (!error.empty())
        throw std::runtime_error("cannot read the hand-over rows: " + error);
    return long(count);
}

void *HostSession::handle() const
{
    return m_sqlite ? static_cast<void *>(m_sqlite) : m_odbcDbc;
}

void HostSession::reopen()
{
    close();
    openFile(m_path);
}

void HostSession::holdCursor()
{
    finishCursor();
    if (!m_sqlite)
        throw std::runtime_error("a cursor of the host's own needs the embedded host database");
    if (sqlite3_prepare_v2(m_sqlite, "SELECT name FROM sqlite_schema", -1, &m_cursor, nullptr) !=
            SQLITE_OK ||
        sqlite3_step(m_cursor) != SQLITE_ROW)
        throw std::runtime_error(std::string("cannot open the host's cursor: ") +
                                 sqlite3_errmsg(m_sqlite));
}

void HostSession::finishCursor()
{
    int rc = SQLITE_DONE;
    if (m_cursor) {
        while ((rc = sqlite3_step(m_cursor)) == SQLITE_ROW) {
        }
    }
    sqlite3_finalize(m_cursor);
    m_cursor = nullptr;
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("the host's cursor failed: ") +
                                 sqlite3_errmsg(m_sqlite));
}

bool HostSession::answers()
{
    if (!m_sqlite)
        return true; // nothing of the library's is installed on an ODBC connection
    sqlite3_stmt *stmt = nullptr;
    // A database busy with another user's write still answers.
    const int rc = sqlite3_prepare_v2(m_sqlite, "SELECT count(*) FROM sqlite_schema", -1, &stmt,
                                      nullptr) == SQLITE_OK
                       ? sqlite3_step(stmt)
                       : sqlite3_errcode(m_sqlite);
    const bool answered = rc == SQLITE_ROW || (rc & 0xff) == SQLITE_BUSY;
    sqlite3_finalize(stmt);
    return answered;
}

bool HostSession::close()
{
    sqlite3_finalize(std::exchange(m_cursor, nullptr));
    bool clean = true;
    if (m_sqlite) {
        clean = sqlite3_close(m_sqlite) == SQLITE_OK;
        if (!clean)
            sqlite3_close_v2(m_sqlite);
        m_sqlite = nullptr;
    }
    if (m_odbcDbc) {
        SQLDisconnect(static_cast<SQLHDBC>(m_odbcDbc));
        SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(m_odbcDbc));
        m_odbcDbc = nullptr;
    }
    if (m_odbcEnv) {
        SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(m_odbcEnv));
        m_odbcEnv = nullptr;
    }
    return clean;
}
