/*
 * Keeps named connections in a registry, from which queries find them by name, and opens them
 * through the SQLite or ODBC backend. A connection starts closed and becomes attached by attach()
 * or logged in by open(), which connection() calls on demand. Queries holding a prepared statement
 * are listed with their database, so that close() can take the statements away before the
 * connection goes. The dialect and parameters are read at the moment of attaching or opening, so
 * later changes wait for the next one.
 */
#include "Database.h"

#include "DbError.h"
#include "Query.h"
#include "odbc/OdbcBackend.h"
#include "sqlite/SqliteBackend.h"

#include <QFileInfo>
#include <algorithm>

namespace db {

namespace {
// ODBC connection-string value: braced, with '}' doubled, so no value can add or change a key.
QString odbcValue(const QString &value)
{
    // For example, the value a}b;UID=x becomes {a}}b;UID=x}, in which the semicolon no longer ends
    // the value.
    QString quoted = value;
    quoted.replace(u'}', QStringLiteral("}}"));
    return u'{' + quoted + u'}';
}

const BackendKind *&installedBackend()
{
    // The caller's pointer is kept, not a copy, so the setting must live as long as it is
    // installed.
    static const BackendKind *installed = nullptr;
    return installed;
}

std::vector<Database *> &registry()
{
    // Built on first use, inside the first Database constructor, so it exists for static databases
    // too and is destroyed after them.
    static std::vector<Database *> databases;
    return databases;
}
} // namespace

BackendKind configuredBackend()
{
    const BackendKind *installed = installedBackend();
    return installed ? *installed : BackendKind::Sqlite;
}

void useConfiguredBackend(const BackendKind *kind)
{
    installedBackend() = kind;
}

bool odbcServerIsHostDatabase(const QString &connectionString)
{
    // The installation setting wins over the connection string; attach() passes no string, so for
    // an adopted handle it alone decides.
    if (qgetenv("SUMARIO_ODBC_SERVER").trimmed().toLower() == "hostdb")
        return true;
    // KEY=value pairs separated by ';', a value possibly braced with '}' doubled inside.
    const QString &text = connectionString;
    // Each round reads one pair. In DSN={a;b};SumarioServer=hostdb the first round takes a;b out
    // of the braces and moves past the next semicolon, and the second finds the key and answers
    // true.
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed();
        QString value;
        i = eq + 1;
        while (i < text.size() && text.at(i) == u' ')
            ++i;
        if (i < text.size() && text.at(i) == u'{') {
            for (++i; i < text.size(); ++i) {
                if (text.at(i) == u'}') {
                    if (i + 1 < text.size() && text.at(i + 1) == u'}') {
                        value += u'}';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i);
            }
        }
        // For an unbraced value this takes all of it; after a closing brace it takes what is left
        // before the semicolon, usually nothing.
        const qsizetype end = text.indexOf(u';', i);
        value += text.mid(i, (end < 0 ? text.size() : end) - i);
        // The first pair with this key decides, whatever a later one says.
        if (sameName(key, u"SumarioServer"))
            return sameName(value.trimmed(), u"hostdb");
        i = end < 0 ? text.size() : end + 1;
    }
    return false;
}

Database::Database(QString databaseName, BackendKind kind)
    : m_name(std::move(databaseName)), m_kind(kind)
{
    registry().push_back(this);
}

Database::~Database()
{
    // Closing detaches the listed queries, so none is left pointing at this object.
    close();
    auto &all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Database *Database::find(QStringView name)
{
    // Where two databases share a name, the one registered first is found.
    for (Database *db : registry()) {
        if (sameName(db->m_name, name))
            return db;
    }
    return nullptr;
}

void Database::setBackendKind(BackendKind kind)
{
    close();
    m_kind = kind;
}

QString Database::paramValue(QStringView key) const
{
    // Splits at the first equals sign only, so CONNECTION STRING=DSN=x;UID=y gives DSN=x;UID=y.
    // The value is returned untrimmed; a missing key reads as empty, and hasParam() tells the two
    // apart.
    for (const QString &line : params) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && sameName(QStringView(line).left(eq).trimmed(), key.trimmed()))
            return line.mid(eq + 1);
    }
    return {};
}

bool Database::hasParam(QStringView key) const
{
    return std::any_of(params.begin(), params.end(), [&](const QString &line) {
        const qsizetype eq = line.indexOf(u'=');
        return eq >= 0 && sameName(QStringView(line).left(eq).trimmed(), key.trimmed());
    });
}

void Database::attach(void *hostHandle)
{
    // Comes before the handle is checked, so a failed attach leaves the database closed, not on
    // its former connection.
    close();
    if (!hostHandle)
        throw DatabaseError(QStringLiteral("No database handle to attach to"));
    if (m_kind == BackendKind::Odbc) {
        const bool hostDatabase = odbcServerIsHostDatabase();
        m_conn = odbc::adopt(hostHandle, hostDatabase ? dialect.translate : Translator(),
                             hostDatabase ? dialect.writes : odbc::Writes());
    } else {
        m_conn = sqlite::adopt(static_cast<sqlite3 *>(hostHandle), dialect);
    }
    m_state = State::Attached;
}

void Database::open()
{
    // An attached handle counts as open too, so this does not replace the host's session with a
    // login.
    if (m_state != State::Closed)
        return;
    if (m_kind == BackendKind::Odbc) {
        QString connStr = paramValue(u"CONNECTION STRING");
        if (connStr.isEmpty()) {
            // The three values go into one arg() call, which fills all places in a single pass; a
            // password containing %1 is therefore not expanded.
            connStr =
                QStringLiteral("DSN=%1;UID=%2;PWD=%3;")
                    .arg(odbcValue(paramValue(u"SERVER NAME")), odbcValue(paramValue(u"USER NAME")),
                         odbcValue(paramValue(u"PASSWORD")));
        }
        const bool hostDatabase = odbcServerIsHostDatabase(connStr);
        m_conn = odbc::connect(connStr, hostDatabase ? dialect.translate : Translator(),
                               hostDatabase ? dialect.writes : odbc::Writes());
    } else {
        QString file = paramValue(u"DATABASE");
        if (file.isEmpty())
            file = paramValue(u"SERVER NAME");
        if (file.isEmpty())
            throw DatabaseError(QStringLiteral("No database file in the connection parameters"));
        // Checked beforehand so that a mistyped path is reported by name.
        if (!QFileInfo::exists(file))
            throw DatabaseError(QStringLiteral("Database file not found: %1").arg(file));
        m_conn = sqlite::openFile(file, false, dialect);
    }
    // Set before afterConnect runs: a query made there calls connection(), which would otherwise
    // log in again.
    m_state = State::LoggedIn;
    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            // A login whose setup failed is not kept, so the next use starts again from the
            // beginning.
            close();
            throw;
        }
    }
}

void Database::close()
{
    // Queries first: their statements belong to the connection about to go.
    const std::vector<Query *> queries = m_queries;
    // Runs over a copy because detach() removes the query from m_queries. closeCursor() is used
    // instead of Query::close() since it cannot throw, and this also runs from the destructor.
    for (Query *q : queries) {
        q->closeCursor();
        q->detach();
    }
    m_queries.clear();
    m_conn.reset();
    m_state = State::Closed;
}

Connection &Database::connection()
{
    if (m_state == State::Closed)
        open();
    // The reference is good only until the next close(), which attach() and setBackendKind() also
    // perform.
    return *m_conn;
}

void Database::addQuery(Query *q)
{
    // A query prepares again after each text change while still listed, so a second entry is
    // refused here.
    if (std::find(m_queries.begin(), m_queries.end(), q) == m_queries.end())
        m_queries.push_back(q);
}

void Database::removeQuery(Query *q)
{
    m_queries.erase(std::remove(m_queries.begin(), m_queries.end(), q), m_queries.end());
}

} // namespace db
