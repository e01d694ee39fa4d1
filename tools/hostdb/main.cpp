// hostdb: creates the embedded host database and runs statements and the inventory summary on it
// through the same database layer and dialect translation as the plug-in.

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/sqlite/SqliteBackend.h"
#include "hostdb/OracleDialect.h"
#include "hostdb/SampleData.h"
#include "hostdb/SqlScript.h"
#include "summary/InventorySummaryText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Goes to standard output for --help and to standard error after a UsageError. The defaults and
// ranges are plain text here, so a change in the option handling or in SampleOptions has to be
// repeated in it.
constexpr char kUsage[] =
    "usage: hostdb create FILE [--products N] [--labels M] [--seed S] [--role-password P]\n"
    "       hostdb sql FILE                  (statements on standard input)\n"
    "       hostdb summary FILE --inventory N [--basis B] [--table SEQ]\n"
    "\n"
    "create   builds a new database with the host schema and a deterministic sample\n"
    "         (defaults: 200 products, 6000 labels, seed 1). The role password comes from\n"
    "         --role-password or the environment variable SUMARIO_ROLE_PASSWORD.\n"
    "sql      runs the statements read from standard input, each ended by a line holding\n"
    "         only \"/\" or by \";\" at the end of a line outside a BEGIN ... END block, and\n"
    "         prints every result set as tab-separated lines with a header.\n"
    "summary  prepares the inventory's stock and prints its physical inventory summary.\n"
    "         Basis: 0 product cost, 1 weighted average cost, 2 stock price table (needs\n"
    "         --table, the table's internal key), 3 last entry, 4 no value (default 0).\n";

// Bad command-line input: reported with the usage hint and exit code 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads errno, so it must be called straight after the failed write, before another library call
// can change it.
[[noreturn]] void outputFailed()
{
    throw std::runtime_error(std::string("cannot write the output: ") + std::strerror(errno));
}

// The output is the command's result: when it cannot be written (a full disk), the command
// fails instead of reporting success.
void writeOut(const QString &text)
{
    // A short count means a failed write. Standard output is buffered, so success here may only
    // mean that the text reached the buffer; finishOutput() finds the rest.
    const QByteArray utf8 = text.toUtf8();
    if (std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout) != size_t(utf8.size()))
        outputFailed();
}

// Called once the command is done. A flush left to the end of the process could fail without
// changing the exit code. ferror() also reports an earlier failure that the flush itself no longer
// shows.
void finishOutput()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        outputFailed();
}

// The result of the write is ignored: there is no further channel to report on, and the exit code
// still tells of the failure.
void writeErr(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
}

// FILE followed by --name value pairs, each name one of the allowed ones.
struct Arguments
{
    // The path as given, and the option values by name without the leading dashes.
    QString file;
    std::map<QString, QString> options;

    // Gives nothing when the option is absent, so the caller chooses the default or demands the
    // option. A value that is given must be a whole number within both limits, ends included;
    // "abc", "1.5" and a number too large for 64 bits are all refused.
    std::optional<qint64> number(const QString &name, qint64 low, qint64 high) const
    {
        const auto found = options.find(name);
        if (found == options.end())
            return std::nullopt;
        bool ok = false;
        const qint64 value = found->second.toLongLong(&ok);
        if (!ok || value < low || value > high) {
            // The user's text goes in last: a following arg() would take a "%1" inside it for a
            // place marker.
            throw UsageError(QStringLiteral("--%1 must be a whole number from %2 to %3, not '%4'")
                                 .arg(name)
                                 .arg(low)
                                 .arg(high)
                                 .arg(found->second)
                                 .toStdString());
        }
        return value;
    }
};

// Options and the file may come in any order. An option takes the next argument as its value
// whatever it looks like, so "--labels -5" yields "-5" and the range check refuses it later. If an
// option is repeated, the last value counts. An empty list of allowed names refuses every option.
Arguments parseArguments(const QStringList &args, const QStringList &allowed)
{
    Arguments parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg.startsWith(QStringLiteral("--"))) {
            const QString name = arg.mid(2);
            if (!allowed.contains(name))
                throw UsageError("unknown option " + arg.toStdString());
            if (i + 1 >= args.size())
                throw UsageError("option " + arg.toStdString() + " needs a value");
            // Steps over the value, so that the loop does not take it for the file.
            parsed.options[name] = args[++i];
        } else if (parsed.file.isEmpty()) {
            parsed.file = arg;
        } else {
            throw UsageError("unexpected argument '" + arg.toStdString() + "'");
        }
    }
    if (parsed.file.isEmpty())
        throw UsageError("no database file given");
    return parsed;
}

// --- create ---

int create(const QStringList &args)
{
    // Every check on the command line comes before createSampleDatabase(), so a refused call
    // leaves no file behind.
    const Arguments parsed =
        parseArguments(args, {QStringLiteral("products"), QStringLiteral("labels"),
                              QStringLiteral("seed"), QStringLiteral("role-password")});
    hostdb::SampleOptions options;
    // Both upper limits are below 2147483647, so the casts to int lose nothing.
    options.products =
        int(parsed.number(QStringLiteral("products"), 0, 10000000).value_or(options.products));
    options.labels =
        int(parsed.number(QStringLiteral("labels"), 0, 1000000000).value_or(options.labels));
    // Parsed as a signed number, so the largest seed accepted is the signed 64-bit maximum.
    options.seed =
        quint64(parsed.number(QStringLiteral("seed"), 0, std::numeric_limits<qint64>::max())
                    .value_or(qint64(options.seed)));
    QString password;
    const auto given = parsed.options.find(QStringLiteral("role-password"));
    // An option that is given wins over the environment even when its value is empty; that case
    // ends in the error below and not in the fallback.
    if (given != parsed.options.end())
        password = given->second;
    else
        password = qEnvironmentVariable("SUMARIO_ROLE_PASSWORD");
    if (password.isEmpty())
        throw UsageError("no role password: pass --role-password or set SUMARIO_ROLE_PASSWORD");
    if (QFileInfo::exists(parsed.file))
        throw UsageError(parsed.file.toStdString() + " already exists; it is left untouched");

    QElapsedTimer timer;
    timer.start();
    // Adds the path to the database error. The new exception is no UsageError, so main() ends with
    // code 1 and prints no usage text.
    try {
        hostdb::createSampleDatabase(parsed.file, password, options);
    } catch (const db::DatabaseError &e) {
        throw std::runtime_error(
            QStringLiteral("cannot create %1: %2").arg(parsed.file, e.message()).toStdString());
    }
    // Milliseconds are shown as seconds with one decimal: 2345 becomes 2.3. The password is not
    // part of the message.
    writeOut(QStringLiteral("created %1: %2 products, %3 labels read, seed %4 (%5 s)\n")
                 .arg(parsed.file)
                 .arg(options.products)
                 .arg(options.labels)
                 .arg(options.seed)
                 .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    return 0;
}

// Our own login on the file, as the plug-in logs in from its parameter list.
void openDatabase(db::Database &database, const QString &file)
{
    // Also refuses a directory. It has to come before open(), since SQLite can create a missing
    // file.
    if (!QFileInfo(file).isFile())
        throw UsageError(file.toStdString() + " is not a database file");
    database.params = {QStringLiteral("SERVER NAME=") + file};
    database.open();
    // SQLite reads the file only at the first statement: one that is no database fails here.
    sqlite3 *handle = db::sqlite::handleOf(database.connection());
    // The count itself is not used; the query only makes SQLite read the file's header and schema.
    if (sqlite3_exec(handle, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        // Has to be fetched before the handle is used again, as SQLite keeps only the latest
        // error. The new error puts the path in front and keeps the native code.
        const db::DatabaseError error = db::sqlite::lastError(handle);
        throw db::DatabaseError(QStringLiteral("%1: %2").arg(file, error.message()), {},
                                error.nativeCode());
    }
}

// --- sql ---

QString numberText(double v)
{
    if (v == 0)
        return QStringLiteral("0"); // also for -0
    // Fifteen significant digits hide the binary remainder: 0.1 + 0.2 prints as 0.3. From 1e15 on
    // the exponent form is used.
    return QString::number(v, 'g', 15);
}

// One field of the current row: NULL empty, dates ISO 8601, numbers in C locale, and text with
// tabs, line breaks and backslashes escaped so that every row stays one line.
QString fieldText(const db::Field &field)
{
    // NULL and empty text therefore look the same in the output.
    if (field.isNull())
        return {};
    const QVariant value = field.asVariant();
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A pure date field has no time to show, while a date-time field prints its time even at
        // midnight. Milliseconds are added only when they are not zero.
        if (field.dataType() == db::FieldType::Date)
            return dt.date().toString(Qt::ISODate);
        // The stored wall-clock value, without a zone suffix.
        return dt.date().toString(Qt::ISODate) + u'T' +
               dt.time().toString(dt.time().msec() ? Qt::ISODateWithMs : Qt::ISODate);
    }
    case QMetaType::Double:
        return numberText(value.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    default: {
        QString text = value.toString();
        // Backslashes must be doubled first. Done last, this would also double the ones added for
        // tabs and line breaks, turning \t into \\t.
        text.replace(u'\\', QStringLiteral("\\\\"));
        text.replace(u'\t', QStringLiteral("\\t"));
        text.replace(u'\n', QStringLiteral("\\n"));
        text.replace(u'\r', QStringLiteral("\\r"));
        return text;
    }
    }
}

void printResult(db::Query &query)
{
    // A statement without columns, such as an insert, prints nothing. A query without rows still
    // prints its header.
    if (query.fieldCount() == 0)
        return;
    writeOut(query.fieldNames().join(u'\t') + u'\n');
    for (; !query.eof(); query.next()) {
        QString line;
        for (int c = 0; c < query.fieldCount(); ++c) {
            // The separator comes before each column but the first, so a NULL in the last column
            // leaves a tab at the end of the line.
            if (c)
                line += u'\t';
            line += fieldText(query.field(c));
        }
        writeOut(line + u'\n');
    }
}

// Runs the whole script on one connection, so what a block sets in the session holds for later
// statements. The first failing statement ends the run with code 1; results printed before it
// remain in the output.
int sql(const QStringList &args)
{
    const Arguments parsed = parseArguments(args, {});
    hostdb::HostConnection database(QStringLiteral("hostdb"));
    openDatabase(database, parsed.file);

    // Read in full before the first statement runs, but after the file was opened, so a wrong path
    // is reported without waiting for input.
    const std::string input{std::istreambuf_iterator<char>(std::cin),
                            std::istreambuf_iterator<char>()};
    db::Query query(database.databaseName());
    for (const hostdb::ScriptStatement &statement :
         hostdb::splitScript(QString::fromUtf8(input.data(), qsizetype(input.size())))) {
        try {
            query.sql().setText(statement.text);
            // A block returns no rows and is only executed. Everything else goes through open(),
            // inserts too, and printResult() decides by the column count.
            if (statement.block) {
                query.execSql();
                continue;
            }
            query.open();
            printResult(query);
            query.close();
        } catch (const db::DatabaseError &e) {
            // The line is counted from the start of the whole input, not from the previous
            // statement.
            writeErr(QStringLiteral("hostdb: statement at line %1 failed: %2\n")
                         .arg(statement.line)
                         .arg(e.message()));
            return 1;
        }
    }
    return 0;
}

// Checks all options before it opens the database, so a wrong combination is reported even if the
// file is missing too.
int summary(const QStringList &args)
{
    const Arguments parsed = parseArguments(
        args, {QStringLiteral("inventory"), QStringLiteral("basis"), QStringLiteral("table")});
    const auto inventory = parsed.number(QStringLiteral("inventory"), 0, 999999999999LL);
    if (!inventory)
        throw UsageError("--inventory N is required");
    // The range 0 to 4 is what makes the later cast to PriceBasis valid.
    const int basis = int(parsed.number(QStringLiteral("basis"), 0, 4).value_or(0));
    const auto table = parsed.number(QStringLiteral("table"), 0, 999999999999LL);
    // Only basis 2 demands a table; with another basis, a given table is accepted and passed on.
    if (basis == inventory_summary::TabelaPrecoEstoque && !table)
        throw UsageError("basis 2 (Tabela Preço Estoque) needs --table SEQ");

    hostdb::HostConnection database(QStringLiteral("hostdb"));
    openDatabase(database, parsed.file);
    // The report goes out piece by piece through writeOut, so a failed write ends it with an
    // exception. A false result means that the inventory does not exist; one without lines is not
    // an error.
    if (!inventory_summary::writeSummaryText(database.databaseName(), *inventory,
                                             inventory_summary::PriceBasis(basis),
                                             table.value_or(0), writeOut)) {
        writeErr(QStringLiteral("hostdb: inventory %1 not found\n").arg(*inventory));
        return 1;
    }
    return 0;
}

// Help is recognised only as the first argument: "hostdb create --help" ends as an unknown option.
int run(const QString &command, const QStringList &args)
{
    if (command == QStringLiteral("create"))
        return create(args);
    if (command == QStringLiteral("sql"))
        return sql(args);
    if (command == QStringLiteral("summary"))
        return summary(args);
    if (command == QStringLiteral("--help") || command == QStringLiteral("-h")) {
        writeOut(QString::fromLatin1(kUsage));
        return 0;
    }
    throw UsageError(command.isEmpty() ? "no command given"
                                       : "unknown command '" + command.toStdString() + "'");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    // UsageError has to be caught before std::exception, its base, or bad input would end with
    // code 1 and no usage text.
    try {
        const int status = run(command, args);
        // Inside the try block and before the return, so that a failed flush replaces the
        // command's status with code 1.
        finishOutput();
        return status;
    } catch (const UsageError &e) {
        // Both texts are filled in by one call, so a percent sign in the message is not taken for
        // a marker.
        writeErr(QStringLiteral("hostdb: %1\n\n%2")
                     .arg(QString::fromStdString(e.what()), QString::fromLatin1(kUsage)));
        return 2;
    } catch (const db::DatabaseError &e) {
        writeErr(QStringLiteral("hostdb: %1\n").arg(e.message()));
        return 1;
    } catch (const std::exception &e) {
        // Failed output and a failed create arrive here, as both are plain runtime errors.
        writeErr(QStringLiteral("hostdb: %1\n").arg(QString::fromStdString(e.what())));
        return 1;
    }
}
