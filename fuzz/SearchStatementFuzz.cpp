// The search dialogs' statement on any column name and search text, run as the dialog runs it:
// through the query layer and the host dialect's translation, on a table of one row holding the
// text. The statement always runs, and finds that row exactly when the comparison says so: no
// name or text can end its quotes early and change what the statement does.
#include "FuzzSupport.h"
#include "db/Query.h"
#include "hostdb/OracleDialect.h"
#include "search/SearchStatement.h"

#include <memory>
#include <sqlite3.h>

namespace {

struct Operator
{
    const char *name;
    bool findsItself; // whether a text compared with itself this way matches
};
const Operator kOperators[] = {{"Iniciado", true}, {"Finalizado", true}, {"Contendo", true},
                               {"=", true},        {"<=", true},         {">=", true},
                               {"<", false},       {">", false},         {"<>", false}};
const search::CaseRule kRules[] = {search::CaseRule::Maiuscula, search::CaseRule::Minuscula,
                                   search::CaseRule::Identico};

// The host's connection: one in-memory database for the whole run.
sqlite3 *hostHandle()
{
    static sqlite3 *handle = [] {
        sqlite3 *db = nullptr;
        sqlite3_open(":memory:", &db);
        return db;
    }();
    return handle;
}

hostdb::HostConnection &connection()
{
    static auto *conn = [] {
        auto *c = new hostdb::HostConnection(QStringLiteral("Fuzz"), db::BackendKind::Sqlite);
        c->attach(hostHandle());
        return c;
    }();
    return *conn;
}

// Table t with one column of that name (quoted by SQLite itself) and one row holding value.
bool makeTable(const QString &column, const QString &value)
{
    sqlite3 *db = hostHandle();
    sqlite3_exec(db, "DROP TABLE IF EXISTS t", nullptr, nullptr, nullptr);
    const QByteArray name = column.toUtf8();
    std::unique_ptr<char, decltype(&sqlite3_free)> create(
        sqlite3_mprintf("CREATE TABLE t(\"%w\")", name.constData()), sqlite3_free);
    if (sqlite3_exec(db, create.get(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return false; // a name SQLite refuses, such as one used twice by the case rules
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?)", -1, &insert, nullptr);
    const QByteArray text = value.toUtf8();
    sqlite3_bind_text(insert, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(insert);
    sqlite3_finalize(insert);
    return rc == SQLITE_DONE;
}

QString utf8Text(FuzzedDataProvider &input, size_t maxBytes)
{
    const std::string bytes = input.ConsumeRandomLengthString(maxBytes);
    QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    text.remove(QChar(0)); // SQLite ends a statement at a NUL: the query layer's own refusal
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString column = utf8Text(input, 40);
    const QString earlier = utf8Text(input, 40);
    const QString text = utf8Text(input, 80).trimmed();
    const Operator op = input.PickValueInArray(kOperators);
    const search::CaseRule rule = input.PickValueInArray(kRules);
    const bool orderAtStart = input.ConsumeBool();
    if (column.isEmpty() || text.isEmpty() || !makeTable(column, text))
        return 0;

    db::Query query(connection().databaseName());
    // The caller's ordering column is trimmed: give it only when that changes nothing.
    const bool orderFirst = orderAtStart && column == column.trimmed();
    search::buildStatement(query.sql(), QStringLiteral("SELECT * FROM t"),
                           orderFirst ? column : QString());
    // An earlier search, a new ordering, then the search that counts.
    search::setWhereLine(query.sql(), search::whereLine(column, QStringLiteral("="), earlier,
                                                        search::CaseRule::Identico));
    if (!orderFirst)
        search::setOrderBy(query.sql(), column);
    search::setWhereLine(query.sql(),
                         search::whereLine(column, QString::fromLatin1(op.name), text, rule));

    const QString detail = fuzzsupport::shown(query.sql().text());
    int rows = 0;
    try {
        query.open();
        for (; !query.eof(); query.next())
            ++rows;
        query.close();
    } catch (const std::exception &e) {
        FUZZ_CHECK(false, detail + QStringLiteral("\n  ") + QString::fromUtf8(e.what()));
    }
    FUZZ_CHECK(rows == (op.findsItself ? 1 : 0), detail);
    return 0;
}
