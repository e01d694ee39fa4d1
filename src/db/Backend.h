#pragma once

#include "DbTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace db {

// Turns a statement text into the UTF-8 statements the server runs in its place, in order (one
// text may give several).
using Translator = std::function<std::vector<std::string>(const QString &sql)>;

// The language statements arrive in, when it is not the server's own: its translator and, for a
// SQLite connection, what the connection needs installed to run them, taken off again before an
// adopted handle is let go (uninstall answers whether SQLite let it take off all). Empty parts do
// nothing; statements then run as written. writes answers whether a text writes although SQLite
// sees only reads (a call of a routine that writes, run from a SELECT): outside a transaction, a
// SQLite connection then takes the write lock before the statement runs, since a read that turns
// into a write cannot wait for another writer to finish.
struct Dialect
{
    Translator translate;
    std::function<void(sqlite3 *)> install;
    std::function<bool(sqlite3 *)> uninstall;
    std::function<bool(const QString &sql)> writes;
};

// Overwrites translated texts once the server has its own copy: a text may hold a role's
// password.
void wipeTexts(std::vector<std::string> &texts);

// One prepared statement of a backend. Placeholders are positional '?' in text order; the query
// layer has already mapped named parameters onto them.
class Statement
{
public:
    virtual ~Statement() = default;

    virtual int parameterCount() const = 0;
    // index is 0-based; value is null, QString, qint64/int, double or QDateTime.
    virtual void bind(int index, const QVariant &value) = 0;
    // Runs the statement from the start with the current bindings; rows, if any, follow next().
    virtual void execute() = 0;
    // Moves to the next row; false when there is none (the cursor is then at its end).
    virtual bool next() = 0;
    // Ends the current run but keeps the prepared statement and its bindings for reuse.
    virtual void reset() = 0;
    // Rows should come from the server in blocks of about this many bytes of row data (see
    // RoundTrips for how they are counted), from the next execute() on; 0: the client's own. A
    // backend with no server between it and the rows ignores it.
    virtual void setFetchBlockBytes(long bytes) { (void)bytes; }

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // Valid after execute(); stable for the life of the run.
    virtual FieldType columnType(int column) const = 0;

    // Values of the current row: null, qint64, double, QString or QDateTime.
    virtual QVariant value(int column) = 0;

    // The typed reads, the same for every backend. A null reads as 0 or empty; text that is no
    // number as 0; numbers as dates count days since 1899-12-30. A backend may read the common
    // cases without building the value.
    virtual bool isNull(int column) { return value(column).isNull(); }
    virtual double toDouble(int column);
    virtual qint64 toInt64(int column);
    // Numbers without a needless fraction; dates as dd/MM/yyyy, with the time unless midnight
    // or the column holds dates only.
    QString toString(int column);
    QDateTime toDateTime(int column);
};

// An open session of a backend: either adopted from the host (never closed by us) or our own.
class Connection
{
public:
    virtual ~Connection() = default;

    virtual std::unique_ptr<Statement> prepare(const QString &sql) = 0;
    virtual bool adopted() const = 0;
    virtual const char *backendName() const = 0;
};

} // namespace db
