/*
 * Runs a statement text with named parameters and walks through its rows. A changed text is
 * noticed by its version number and parsed again at the next use of the parameters or the next
 * run; run() then prepares if needed, binds and executes, and open() goes on to the first row. The
 * prepared statement is kept between runs and dropped when the text, the database or its
 * connection changes. Fields hold no data of their own but read the statement's current row, so
 * they show other values after each next().
 */
#include "Query.h"

#include "Database.h"
#include "DbError.h"
#include "FaultPlan.h"
#include "RoundTrips.h"
#include "SqlParams.h"

namespace db {

// --- SqlLines ---

QString SqlLines::text() const
{
    return m_lines.join(u'\n');
}

void SqlLines::clear()
{
    m_lines.clear();
    // Every change to the lines must raise the version, or a query would go on running the text it
    // parsed before.
    ++m_version;
}

void SqlLines::add(const QString &line)
{
    m_lines.append(line);
    ++m_version;
}

void SqlLines::insert(int index, const QString &line)
{
    m_lines.insert(index, line);
    ++m_version;
}

void SqlLines::remove(int index)
{
    m_lines.removeAt(index);
    ++m_version;
}

void SqlLines::set(int index, const QString &line)
{
    m_lines[index] = line;
    ++m_version;
}

void SqlLines::setText(const QString &text)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = normalized.split(u'\n');
    // A final line break would leave an empty last line, so "a\nb\n" gives two lines, not three;
    // an empty text gives none.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    ++m_version;
}

int SqlLines::indexOf(const QString &line) const
{
    return int(m_lines.indexOf(line));
}

// --- Field ---

bool Field::isNull() const
{
    return m_query.statement().isNull(m_index);
}

QVariant Field::asVariant() const
{
    return m_query.statement().value(m_index);
}

QString Field::asString() const
{
    return m_query.statement().toString(m_index);
}

double Field::asFloat() const
{
    return m_query.statement().toDouble(m_index);
}

qint64 Field::asInteger() const
{
    return m_query.statement().toInt64(m_index);
}

QDateTime Field::asDateTime() const
{
    return m_query.statement().toDateTime(m_index);
}

// --- Query ---

Query::Query(QString databaseName) : m_databaseName(std::move(databaseName)) {}

Query::~Query()
{
    // The cursor is closed without the fault step of close(), since a destructor must not throw.
    closeCursor();
    detach();
}

void Query::setDatabaseName(const QString &name)
{
    // A name differing only in case finds the same database, so the prepared statement can stay.
    if (sameName(name, m_databaseName))
        return;
    close();
    detach();
    m_databaseName = name;
}

Database &Query::database()
{
    // Looked up by name at each call, so a query may be created before its database.
    Database *db = Database::find(m_databaseName);
    if (!db)
        throw DatabaseError(QStringLiteral("Unknown database: %1").arg(m_databaseName));
    return *db;
}

// Parses the text again when it changed, keeping the values of parameters whose names remain.
void Query::prepareIfChanged()
{
    if (m_parsedVersion == m_sql.version())
        return;
    close();
    // Destroys the statement, unlike m_stmt->reset(), which only ends its run. The query stays
    // listed with its database.
    m_stmt.reset();
    const ParsedStatement parsed = parseParams(m_sql.text());
    std::vector<std::unique_ptr<Param>> params;
    for (const QString &name : parsed.names) {
        auto param = std::make_unique<Param>(name);
        // The lookup still sees the old parameters, as the new ones are gathered in a local list.
        // Once that list takes over, references handed out by param() or paramByName() before the
        // change are no longer valid.
        if (Param *old = findParam(name))
            param->setValue(old->value());
        params.push_back(std::move(param));
    }
    m_params = std::move(params);
    // Maps each placeholder to its parameter: names a, b with marks a, b, a give 0, 1, 0, so one
    // value is bound at two places.
    m_markParam.clear();
    for (const QString &mark : parsed.markNames) {
        for (size_t p = 0; p < m_params.size(); ++p) {
            if (sameName(m_params[p]->name(), mark)) {
                m_markParam.push_back(int(p));
                break;
            }
        }
    }
    m_parsedText = parsed.text;
    m_parsedVersion = m_sql.version();
}

int Query::paramCount()
{
    prepareIfChanged();
    return int(m_params.size());
}

Param &Query::param(int index)
{
    prepareIfChanged();
    return *m_params.at(index);
}

Param *Query::findParam(const QString &name)
{
    for (auto &p : m_params) {
        if (sameName(p->name(), name))
            return p.get();
    }
    return nullptr;
}

Param &Query::paramByName(const QString &name)
{
    prepareIfChanged();
    if (Param *p = findParam(name))
        return *p;
    throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void Query::bindAll()
{
    for (size_t i = 0; i < m_markParam.size(); ++i)
        m_stmt->bind(int(i), m_params[m_markParam[i]]->value());
}

// Prepares on first use (or after a text or connection change), binds and executes.
void Query::run()
{
    prepareIfChanged();
    Database &db = database();
    // Logs in when the database is closed, so even a first query can fail here with a connection
    // error.
    Connection &conn = db.connection();
    // The name may by now belong to another Database object, and a statement runs only on the
    // connection that prepared it.
    if (m_stmt && m_database != &db)
        detach();
    try {
        if (!m_stmt) {
            FaultPlan::step(FaultPlan::Step::Prepare);
            m_stmt = conn.prepare(m_parsedText);
            m_database = &db;
            // Listing the query lets Database::close() take the statement back before its
            // connection goes.
            db.addQuery(this);
        }
        // A kept statement may still be in its last run, which has to end before new values are
        // bound.
        m_stmt->reset();
        m_stmt->setFetchBlockBytes(m_fetchBlockBytes);
        bindAll();
        FaultPlan::step(FaultPlan::Step::Execute);
        m_stmt->execute();
        RoundTrips::executed();
    } catch (DatabaseError &e) {
        // Attaches the text as the caller wrote it, with its named parameters, not the parsed form
        // with question marks.
        e.setStatement(m_sql.text());
        throw;
    }
}

void Query::open()
{
    close();
    run();
    m_fields.clear();
    const int count = m_stmt->columnCount();
    for (int c = 0; c < count; ++c) {
        // Built after the run because the column types are known only then; close() destroys them,
        // so a Field must not be kept beyond it.
        m_fields.push_back(
            std::make_unique<Field>(*this, c, m_stmt->columnName(c), m_stmt->columnType(c)));
    }
    // Must be set before next(), which does nothing on an inactive query. That first fetch is what
    // lets an empty result show as at its end right after opening.
    m_active = true;
    m_recordNo = 0;
    m_eof = false;
    next();
    if (afterOpen)
        afterOpen(*this);
}

void Query::execSql()
{
    close();
    run();
    // The query never became active, so a later close() would not end this run; it is ended here.
    m_stmt->reset();
}

void Query::close()
{
    // The fault step counts only when a cursor was really open, and comes after it is gone.
    if (closeCursor())
        FaultPlan::step(FaultPlan::Step::Close);
}

// Destructors and Database::close() rely on this not throwing. The state is cleared before the
// driver is called, so the query counts as closed even if the driver reports an error.
bool Query::closeCursor() noexcept
{
    if (!m_active)
        return false;
    m_active = false;
    m_eof = true;
    m_recordNo = 0;
    m_fields.clear();
    try {
        if (m_stmt)
            m_stmt->reset();
    } catch (...) {
        // The run is over either way; a failing driver keeps nothing of it for us.
    }
    return true;
}

void Query::detach()
{
    // Safe to repeat: without a database there is nothing to remove. The statement is destroyed
    // here, so the connection must still exist.
    if (m_database)
        m_database->removeQuery(this);
    m_database = nullptr;
    m_stmt.reset();
}

void Query::first()
{
    if (!m_active || m_recordNo <= 1)
        return;
    // Runs again with the values bound by the last open(); parameters set since then are not
    // picked up. The fields stay, as the statement is the same.
    m_stmt->reset();
    FaultPlan::step(FaultPlan::Step::Execute);
    m_stmt->execute();
    RoundTrips::executed();
    // Zero marks the coming fetch as the first of a new run, which next() passes on to the
    // round-trip count.
    m_recordNo = 0;
    m_eof = false;
    next();
}

void Query::next()
{
    if (!m_active || m_eof)
        return;
    try {
        try {
            FaultPlan::step(FaultPlan::Step::Fetch);
        } catch (const DatabaseError &) {
            m_stmt->reset(); // as a failed step leaves it
            throw;
        }
        if (m_stmt->next()) {
            RoundTrips::fetched(*m_stmt, m_recordNo == 0, m_fetchBlockBytes);
            ++m_recordNo;
            // Neither open() nor first() sets this back, so it adds up over runs, while m_recordNo
            // starts again with each.
            ++m_rowsFetched;
        } else {
            // The record number stays at that of the last row, so at the end it equals the number
            // of rows read in this run.
            m_eof = true;
        }
    } catch (DatabaseError &e) {
        e.setStatement(m_sql.text());
        throw;
    }
}

Field *Query::findField(const QString &name)
{
    // Where two columns share a name, the leftmost is found; a closed query has no fields, so
    // nothing is.
    for (auto &f : m_fields) {
        if (sameName(f->fieldName(), name))
            return f.get();
    }
    return nullptr;
}

Field &Query::fieldByName(const QString &name)
{
    if (Field *f = findField(name))
        return *f;
    throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

QStringList Query::fieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        names.append(f->fieldName());
    return names;
}

} // namespace db
