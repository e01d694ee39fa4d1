#include "SqliteBackend.h"

#include "../BindValue.h"
#include "../DbError.h"
#include "AdoptedHandle.h"
#include "PageChecksums.h"

#include <QScopeGuard>
#include <charconv>
#include <cmath>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace db::sqlite {

namespace {

[[noreturn]] void fail(sqlite3 *db, const char *context = nullptr)
{
    DatabaseError error = lastError(db);
    if (!context)
        throw error;
    throw DatabaseError(QString::fromUtf8(context) + QStringLiteral(": ") + error.message(), {},
                        error.nativeCode());
}

// A REAL as the number SQLite writes it, to 15 significant digits. The host's NUMBER arithmetic is
// decimal: 621.318 * 57.5 is 35725.785, which SQLite computes as 35725.784999999996 and writes,
// as the ODBC driver passes it on, as 35725.785. Beyond 15 digits a double holds binary noise,
// and read whole it would round the cent down where the host's database rounds it up.
//
// Most stored numbers (weights, prices) have a few decimals and are already the double nearest to
// them, which their 15 digits give back unchanged. Such a number is recognised without text: it
// is the nearest double to a whole number of millionths below 10^15, as an exact division says.
double realValue(double value)
{
    if (!std::isfinite(value))
        return value;
    constexpr double millionths = 1e6;
    const double scaled = std::nearbyint(value * millionths);
    if (std::fabs(scaled) < 1e15 && scaled / millionths == value)
        return value;
    char text[32];
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
    double rounded = value;
    std::from_chars(text, written.ptr, rounded);
    return rounded;
}

FieldType typeFromDeclaration(const char *decl)
{
    const QByteArray d = QByteArray(decl).toUpper();
    if (d.contains("DATE") || d.contains("TIME"))
        return FieldType::DateTime;
    if (d.contains("INT"))
        return FieldType::Integer;
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB"))
        return FieldType::String;
    if (d.contains("NUM") || d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB") ||
        d.contains("DEC"))
        return FieldType::Float;
    return FieldType::Other;
}

FieldType typeFromStorage(int storage)
{
    switch (storage) {
    case SQLITE_INTEGER:
        return FieldType::Integer;
    case SQLITE_FLOAT:
        return FieldType::Float;
    case SQLITE_TEXT:
        return FieldType::String;
    default:
        return FieldType::Other;
    }
}

// Whether text holds a statement, not only blanks, semicolons or comments.
bool hasStatement(sqlite3 *db, const char *text)
{
    while (text && *text) {
        sqlite3_stmt *raw = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(db, text, -1, &raw, &tail) != SQLITE_OK)
            return true;
        if (raw) {
            sqlite3_finalize(raw);
            return true;
        }
        if (tail == text)
            break;
        text = tail;
    }
    return false;
}

class SqliteStatement;
// The statements of one connection that are alive.
using Cursors = std::vector<SqliteStatement *>;

class SqliteStatement : public Statement
{
public:
    SqliteStatement(sqlite3 *db, const std::vector<std::string> &texts, bool writes,
                    std::shared_ptr<Cursors> cursors)
        : m_db(db), m_writes(writes), m_cursors(std::move(cursors))
    {
        m_cursors->push_back(this);
        // Leaves the list again when the body below throws.
        auto unlist = qScopeGuard([this] { unregister(); });
        for (const std::string &text : texts) {
            sqlite3_stmt *raw = nullptr;
            const char *tail = nullptr;
            if (sqlite3_prepare_v3(db, text.c_str(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                   &raw, &tail) != SQLITE_OK) {
                fail(db);
            }
            if (raw && hasStatement(db, tail)) {
                sqlite3_finalize(raw);
                throw DatabaseError(QStringLiteral("Only one statement may be sent at a time: %1")
                                        .arg(QString::fromUtf8(tail).trimmed()));
            }
            if (!raw)
                continue; // only blanks or comments
            m_parts.emplace_back(raw, &sqlite3_finalize);
            const int count = sqlite3_bind_parameter_count(raw);
            for (int i = 1; i <= count; ++i)
                m_marks.push_back({raw, i});
        }
        unlist.dismiss();
    }

    ~SqliteStatement() override { unregister(); }

    int parameterCount() const override { return int(m_marks.size()); }

    void bind(int index, const QVariant &value) override
    {
        const Mark &mark = m_marks.at(index);
        // The SQLite backend serves only the embedded host database.
        const BindValue bound = bindValue(value, true);
        int rc = SQLITE_OK;
        switch (bound.kind) {
        case BindValue::Kind::Null:
            rc = sqlite3_bind_null(mark.stmt, mark.index);
            break;
        case BindValue::Kind::Integer:
            rc = sqlite3_bind_int64(mark.stmt, mark.index, bound.integer);
            break;
        case BindValue::Kind::Real:
            rc = sqlite3_bind_double(mark.stmt, mark.index, bound.real);
            break;
        case BindValue::Kind::DateTime:
            rc = sqlite3_bind_double(mark.stmt, mark.index, dateTimeToDays(bound.dateTime));
            break;
        case BindValue::Kind::Text: {
            const QByteArray utf8 = bound.text.toUtf8();
            rc = sqlite3_bind_text(mark.stmt, mark.index, utf8.constData(), int(utf8.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            fail(m_db);
    }

    void execute() override
    {
        reset();
        if (m_parts.empty())
            return;
        if (!m_writes || !sqlite3_get_autocommit(m_db)) {
            run();
            return;
        }
        // Our own transaction ends as autocommit would have ended each part: what the failed
        // part left undone stays undone, what the parts before it (or the routines it called)
        // wrote stays.
        beginImmediate();
        try {
            run();
        } catch (...) {
            if (!commitOwn())
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        if (!commitOwn()) {
            const DatabaseError error = lastError(m_db);
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw error;
        }
    }

    bool next() override
    {
        if (m_parts.empty())
            return false;
        if (m_pending) {
            m_pending = false;
            return true;
        }
        if (!m_hasRow)
            return false;
        step();
        return m_hasRow;
    }

    void reset() override
    {
        if (!m_parts.empty())
            sqlite3_reset(last());
        m_row = 0;
        m_hasRow = false;
        m_pending = false;
    }

    int columnCount() const override
    {
        return m_parts.empty() ? 0 : sqlite3_column_count(m_parts.back().get());
    }

    QString columnName(int column) const override
    {
        return QString::fromUtf8(sqlite3_column_name(m_parts.back().get(), column));
    }

    FieldType columnType(int column) const override { return m_types.at(column); }

    // The column's value is taken once, as each sqlite3_column_ call locks the connection; its
    // type and number are read unlocked, which holds while the connection is used on one
    // thread, as every connection of the plug-in is, and reads that convert text lock again.
    QVariant value(int column) override
    {
        sqlite3_value *v = sqlite3_column_value(last(), column);
        const int storage = sqlite3_value_type(v);
        if (storage == SQLITE_NULL)
            return {};
        if (isDateTime(column))
            return dateTimeAt(column);
        switch (storage) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return QVariant(realValue(sqlite3_value_double(v)));
        default:
            return QVariant(textAt(column));
        }
    }

    // Numbers straight from their storage; dates and text as every backend reads them.
    bool isNull(int column) override
    {
        if (sqlite3_value_type(sqlite3_column_value(last(), column)) == SQLITE_NULL)
            return true;
        return isDateTime(column) && Statement::isNull(column);
    }

    double toDouble(int column) override
    {
        sqlite3_value *v = sqlite3_column_value(last(), column);
        const int storage = sqlite3_value_type(v);
        if (storage == SQLITE_NULL)
            return 0;
        if (storage == SQLITE_INTEGER && !isDateTime(column))
            return sqlite3_value_double(v);
        if (storage == SQLITE_FLOAT && !isDateTime(column))
            return realValue(sqlite3_value_double(v));
        return Statement::toDouble(column);
    }

    qint64 toInt64(int column) override
    {
        sqlite3_value *v = sqlite3_column_value(last(), column);
        const int storage = sqlite3_value_type(v);
        if (storage == SQLITE_NULL)
            return 0;
        if (storage == SQLITE_INTEGER && !isDateTime(column))
            return sqlite3_value_int64(v);
        return Statement::toInt64(column);
    }

private:
    bool isDateTime(int column) const { return m_types[column] == FieldType::DateTime; }

    QString textAt(int column)
    {
        sqlite3_stmt *s = last();
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)),
                                 sqlite3_column_bytes(s, column));
    }

    QDateTime dateTimeAt(int column)
    {
        sqlite3_stmt *s = last();
        switch (sqlite3_column_type(s, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_TEXT:
            return isoToDateTime(textAt(column));
        default:
            return daysToDateTime(sqlite3_column_double(s, column));
        }
    }

private:
    void unregister() { std::erase(*m_cursors, this); }

    // A cursor of ours left on a row pins the view of the file it started with, and from there
    // SQLite cannot wait for the write lock: once another user has written, it refuses at once.
    // Such cursors give their view up for the write and come back to the same row after it.
    void beginImmediate()
    {
        int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if ((rc & 0xff) == SQLITE_BUSY) {
            std::vector<SqliteStatement *> moved;
            for (SqliteStatement *other : *m_cursors) {
                if (other != this && other->m_hasRow && sqlite3_stmt_busy(other->last())) {
                    sqlite3_reset(other->last());
                    moved.push_back(other);
                }
            }
            if (!moved.empty())
                rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            const DatabaseError error = lastError(m_db);
            for (SqliteStatement *other : moved)
                other->replay();
            if (rc != SQLITE_OK)
                throw error;
        } else if (rc != SQLITE_OK) {
            fail(m_db);
        }
    }

    // Steps again to the row the cursor was on.
    void replay()
    {
        sqlite3_stmt *s = last();
        sqlite3_reset(s);
        qint64 row = 0;
        while (row < m_row && sqlite3_step(s) == SQLITE_ROW)
            ++row;
        m_hasRow = row == m_row && row > 0;
    }

    void run()
    {
        for (size_t i = 0; i + 1 < m_parts.size(); ++i) {
            sqlite3_stmt *part = m_parts[i].get();
            int rc;
            while ((rc = sqlite3_step(part)) == SQLITE_ROW) {
            }
            sqlite3_reset(part);
            if (rc != SQLITE_DONE)
                fail(m_db);
        }
        step();
        m_pending = m_hasRow;
        if (!m_typesKnown)
            learnTypes();
    }

    bool commitOwn()
    {
        return sqlite3_get_autocommit(m_db) ||
               sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    struct Mark
    {
        sqlite3_stmt *stmt;
        int index;
    };

    sqlite3_stmt *last() const { return m_parts.back().get(); }

    void step()
    {
        const int rc = sqlite3_step(last());
        if (rc == SQLITE_ROW) {
            ++m_row;
            m_hasRow = true;
            return;
        }
        m_hasRow = false;
        if (rc != SQLITE_DONE) {
            // The message belongs to the failed step; copy it before reset can replace it.
            const DatabaseError error = lastError(m_db);
            sqlite3_reset(last());
            throw error;
        }
    }

    // Declared types where the column comes straight from a table, else the first row's storage.
    void learnTypes()
    {
        sqlite3_stmt *s = last();
        const int count = sqlite3_column_count(s);
        m_types.assign(count, FieldType::Other);
        for (int c = 0; c < count; ++c) {
            const char *decl = sqlite3_column_decltype(s, c);
            FieldType type = decl ? typeFromDeclaration(decl) : FieldType::Other;
            if (type == FieldType::Other && m_hasRow)
                type = typeFromStorage(sqlite3_column_type(s, c));
            m_types[c] = type;
        }
        m_typesKnown = m_hasRow || count == 0;
    }

    sqlite3 *m_db;
    bool m_writes;
    std::shared_ptr<Cursors> m_cursors;
    qint64 m_row = 0; // rows stepped since the statement ran
    std::vector<std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>> m_parts;
    std::vector<Mark> m_marks;
    std::vector<FieldType> m_types;
    bool m_typesKnown = false;
    bool m_hasRow = false;
    bool m_pending = false;
};

class SqliteConnection : public Connection
{
public:
    // Our own connection: closed with us.
    SqliteConnection(sqlite3 *db, Dialect dialect) : m_db(db), m_dialect(std::move(dialect)) {}
    // The host's: let go of, never closed.
    SqliteConnection(std::unique_ptr<AdoptedHandle> adopted, Dialect dialect)
        : m_db(adopted->handle()), m_adopted(std::move(adopted)), m_dialect(std::move(dialect))
    {}
    ~SqliteConnection() override
    {
        if (m_adopted)
            m_adopted->release(m_dialect.uninstall);
        else
            sqlite3_close_v2(m_db);
    }

    std::unique_ptr<Statement> prepare(const QString &sql) override
    {
        if (m_adopted && m_adopted->closed())
            throw DatabaseError(QStringLiteral("The host has closed its database connection"));
        std::vector<std::string> texts = m_dialect.translate
                                             ? m_dialect.translate(sql)
                                             : std::vector<std::string>{sql.toUtf8().toStdString()};
        // A text may hold a role's password: once SQLite has its own copy, ours is overwritten.
        const auto wipe = qScopeGuard([&texts] { wipeTexts(texts); });
        return std::make_unique<SqliteStatement>(
            m_db, texts, m_dialect.writes && m_dialect.writes(sql), m_cursors);
    }

    bool adopted() const override { return m_adopted != nullptr; }
    const char *backendName() const override { return "sqlite"; }
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db;
    std::unique_ptr<AdoptedHandle> m_adopted;
    Dialect m_dialect;
    std::shared_ptr<Cursors> m_cursors = std::make_shared<Cursors>();
};

} // namespace

DatabaseError lastError(sqlite3 *handle)
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
    const int code = sqlite3_extended_errcode(handle);
    if (meansDamaged(code))
        return damagedDatabase(message, code);
    return DatabaseError(message, {}, code);
}

std::unique_ptr<Connection> openFile(const QString &path, bool create, Dialect dialect)
{
    usePageChecksums();
    sqlite3 *raw = nullptr;
    QByteArray name = path.toUtf8();
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    // A file we may not write is read as others commit it, through their write-ahead log. With
    // no log there nobody is writing, and it is read as it stands, without side files made
    // beside a file that is not ours.
    if (!create && ::access(name.constData(), F_OK) == 0 && ::access(name.constData(), W_OK) != 0) {
        const bool othersWrite = ::access(name + "-wal", F_OK) == 0;
        name = "file:" + name.toPercentEncoding("/") + (othersWrite ? "?mode=ro" : "?immutable=1");
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    }
    const int rc = sqlite3_open_v2(name.constData(), &raw, flags, nullptr);
    const auto install = dialect.install;
    // Closes raw on every way out.
    auto conn = std::make_unique<SqliteConnection>(raw, std::move(dialect));
    if (rc != SQLITE_OK)
        fail(raw, "Cannot open the database");
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 5000);
    // Readers then never wait for the writer, nor the writer for them. A file still in the
    // rollback journal changes for good here; while another connection has it open in that
    // mode, it stays as it is until a later open.
    if (!sqlite3_db_readonly(raw, "main")) // a read-only file stays untouched
        sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    useMappedReads(raw);
    if (install)
        install(raw);
    return conn;
}

void useMappedReads(sqlite3 *handle)
{
    // The cache keeps what the statements build (sorts, intermediate results). Its size is also
    // what a sort holds in memory before it goes on in sorted runs in a temporary file, and a
    // report keeps two large sorts open while it is read (the grouping of all the labels, their
    // order): with twice as much, the memory of a large inventory's report grew by 32 MB and its
    // first page came no sooner.
    sqlite3_exec(handle, "PRAGMA mmap_size = 268435456; PRAGMA cache_size = -16384", nullptr,
                 nullptr, nullptr);
}

std::unique_ptr<Connection> adopt(sqlite3 *handle, Dialect dialect)
{
    auto adopted = std::make_unique<AdoptedHandle>(handle);
    const auto install = dialect.install;
    // Takes the dialect off again on every way out.
    auto conn = std::make_unique<SqliteConnection>(std::move(adopted), std::move(dialect));
    if (install)
        install(handle);
    return conn;
}

sqlite3 *handleOf(Connection &connection)
{
    auto *conn = dynamic_cast<SqliteConnection *>(&connection);
    return conn ? conn->handle() : nullptr;
}

} // namespace db::sqlite
