// hostdb: creates the embedded host database and runs statements and the inventory summary on it
// through the same database layer and dialect translation as the plug-in.

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "hostdb/SampleData.h"
#include "hostdb/SqlScript.h"
#include "reports/inventory_summary/ReportQueries.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The defaults named here are plain text. create() takes the real ones from hostdb::SampleOptions,
// so both have to change together.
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

void writeOut(const QString &text)
{
    // The output is UTF-8 whatever the locale, and the explicit length writes the bytes without
    // relying on a terminator.
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
}

void writeErr(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
}

// FILE followed by --name value pairs, each name one of the allowed ones.
struct Arguments
{
    QString file;
    std::map<QString, QString> options;

    std::optional<qint64> number(const QString &name, qint64 low, qint64 high) const
    {
        // An absent option gives nullopt, so the caller chooses the default. A value that is
        // present but malformed, such as 1.5 or 12x, or out of range is an error and never falls
        // back to that default.
        const auto found = options.find(name);
        if (found == options.end())
            return std::nullopt;
        bool ok = false;
        const qint64 value = found->second.toLongLong(&ok);
        if (!ok || value < low || value > high) {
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

Arguments parseArguments(const QStringList &args, const QStringList &allowed)
{
    // Options and the file may come in any order. An option takes the next argument whatever it
    // looks like, so --seed --labels stores "--labels" as the seed, which number() then rejects.
    // When an option is repeated, the last value wins; a second file name is an error.
    Arguments parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg.startsWith(QStringLiteral("--"))) {
            const QString name = arg.mid(2);
            if (!allowed.contains(name))
                throw UsageError("unknown option " + arg.toStdString());
            if (i + 1 >= args.size())
                throw UsageError("option " + arg.toStdString() + " needs a value");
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
    const Arguments parsed =
        parseArguments(args, {QStringLiteral("products"), QStringLiteral("labels"),
                              QStringLiteral("seed"), QStringLiteral("role-password")});
    hostdb::SampleOptions options;
    // Both upper limits fit an int, so the casts lose nothing. Raising one above 2147483647 would
    // need a wider type.
    options.products =
        int(parsed.number(QStringLiteral("products"), 0, 10000000).value_or(options.products));
    options.labels =
        int(parsed.number(QStringLiteral("labels"), 0, 1000000000).value_or(options.labels));
    // number() works in qint64, so the largest seed accepted is the top of that type, not of
    // quint64.
    options.seed =
        quint64(parsed.number(QStringLiteral("seed"), 0, std::numeric_limits<qint64>::max())
                    .value_or(qint64(options.seed)));
    QString password;
    // The option wins over the environment even when its value is empty: --role-password "" ends
    // in the error below instead of reading the variable.
    const auto given = parsed.options.find(QStringLiteral("role-password"));
    if (given != parsed.options.end())
        password = given->second;
    else
        password = qEnvironmentVariable("SUMARIO_ROLE_PASSWORD");
    if (password.isEmpty())
        throw UsageError("no role password: pass --role-password or set SUMARIO_ROLE_PASSWORD");
    // This check comes before any work on the file, so a mistyped name cannot harm an existing
    // database.
    if (QFileInfo::exists(parsed.file))
        throw UsageError(parsed.file.toStdString() + " already exists; it is left untouched");

    QElapsedTimer timer;
    timer.start();
    hostdb::createSampleDatabase(parsed.file, password, options);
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
    // A missing path or a directory ends here as a usage error, before the database layer sees the
    // name.
    if (!QFileInfo(file).isFile())
        throw UsageError(file.toStdString() + " is not a database file");
    database.params = {QStringLiteral("SERVER NAME=") + file};
    database.open();
}

// --- sql ---

QString numberText(double v)
{
    if (v == 0)
        return QStringLiteral("0"); // also for -0
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3.
    return QString::number(v, 'g', 15);
}

// One field of the current row: NULL empty, dates ISO 8601, numbers in C locale, and text with
// tabs, line breaks and backslashes escaped so that every row stays one line.
QString fieldText(const db::Field &field)
{
    // NULL and an empty string both print as nothing, so the output does not tell them apart.
    if (field.isNull())
        return {};
    const QVariant value = field.asVariant();
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        // A Date field prints as 2024-03-05 and another date-time as 2024-03-05T14:30:00, with
        // milliseconds only when they are not zero.
        const QDateTime dt = value.toDateTime();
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
        // Backslashes go first. Done later, this step would also double the backslashes that the
        // other replacements write.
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
    // A statement without columns prints nothing at all, while a query that finds no rows still
    // prints its header line.
    if (query.fieldCount() == 0)
        return;
    writeOut(query.fieldNames().join(u'\t') + u'\n');
    for (; !query.eof(); query.next()) {
        QString line;
        for (int c = 0; c < query.fieldCount(); ++c) {
            if (c)
                line += u'\t';
            line += fieldText(query.field(c));
        }
        writeOut(line + u'\n');
    }
}

// Runs the script's statements in order on one connection and stops at the first failure. The
// empty list of allowed options makes any --name an error.
int sql(const QStringList &args)
{
    const Arguments parsed = parseArguments(args, {});
    db::Database database(QStringLiteral("hostdb"));
    openDatabase(database, parsed.file);

    // The whole input is read before the first statement runs, since splitScript() needs the
    // complete text.
    const std::string input{std::istreambuf_iterator<char>(std::cin),
                            std::istreambuf_iterator<char>()};
    db::Query query(database.databaseName());
    for (const hostdb::ScriptStatement &statement :
         hostdb::splitScript(QString::fromUtf8(input.data(), qsizetype(input.size())))) {
        try {
            query.sql().setText(statement.text);
            // A block yields no result set to print, so it is only executed. Everything else is
            // opened, and printResult() stays silent when no columns come back.
            if (statement.block) {
                query.execSql();
                continue;
            }
            query.open();
            printResult(query);
            query.close();
        } catch (const db::DatabaseError &e) {
            // The line number points into the script on standard input. Statements before this one
            // have already run and printed; those after it are not tried.
            writeErr(QStringLiteral("hostdb: statement at line %1 failed: %2\n")
                         .arg(statement.line)
                         .arg(e.message()));
            return 1;
        }
    }
    return 0;
}

// --- summary ---

const char *const kBases[] = {"Custo Produto", "Custo Médio Ponderado", "Tabela Preço Estoque",
                              "Última Entrada", "Não Listar"};

QString fixed(double v, int decimals)
{
    // Anything that would round to zero becomes a plain zero: with 3 decimals -0.0004 prints as
    // 0.000, while -0.0006 prints as -0.001.
    if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals))
        v = 0; // no "-0.000"
    return QString::number(v, 'f', decimals);
}

QString cell(const QString &text, int width, bool right = true)
{
    // Longer text is cut and shorter text padded, so a cell is exactly width characters and the
    // columns line up.
    const QString cut = text.left(width);
    return right ? cut.rightJustified(width) : cut.leftJustified(width);
}

// The columns of a summary line: text, or a number with its decimals, summed into the totals.
struct Column
{
    const char *title;
    // The name that printSummary() looks up in the report query's result, so it has to match a
    // column there.
    const char *field;
    int width;
    int decimals; // -1: text, left-aligned
    bool summed;
    bool value; // shown only when a price basis is chosen
};

// The text columns must stay in front, because the totals line puts its label under their joint
// width. Unit prices are not summed, as their sum would mean nothing.
const Column kColumns[] = {
    {"Código", "CODIGO_PRODUTO", 9, -1, false, false},
    {"Descrição", "DESCRICAO", 36, -1, false, false},
    {"Ant. kg", "SALDO_ANTERIOR_KG", 12, 3, true, false},
    {"Ant. un", "SALDO_ANTERIOR_UN", 8, 0, true, false},
    {"Lido kg", "CONTAGEM_KG", 12, 3, true, false},
    {"Lido un", "CONTAGEM_UN", 8, 0, true, false},
    {"Var. kg", "DIVERGENCIA_KG", 12, 3, true, false},
    {"Var. un", "DIVERGENCIA_UN", 8, 0, true, false},
    {"Vl. unit.", "VALOR_UNITARIO", 11, 4, false, true},
    {"Vl. anterior", "VALOR_TOTAL_ANTERIOR", 14, 2, true, true},
    {"Vl. lido", "VALOR_TOTAL_OONTAGEM", 14, 2, true, true},
    {"Vl. variação", "VALOR_TOTAL_DIVERGENCIA", 14, 2, true, true},
};

// The report's lines in description order, then the grand totals.
void printSummary(db::Query &report, bool values)
{
    std::vector<const Column *> columns;
    for (const Column &c : kColumns) {
        if (values || !c.value)
            columns.push_back(&c);
    }
    // The fields are looked up once, in the order of columns, and read again after each next().
    // columns, fields and totals share one index.
    std::vector<db::Field *> fields;
    for (const Column *c : columns)
        fields.push_back(&report.fieldByName(QString::fromLatin1(c->field)));

    QString titles;
    for (const Column *c : columns)
        titles += cell(QString::fromUtf8(c->title), c->width, c->decimals >= 0);
    // The rule is as long as the titles: 105 characters without the value columns, 158 with them.
    const QString rule = QString(titles.size(), u'-') + u'\n';
    writeOut(titles + u'\n' + rule);

    std::vector<double> totals(columns.size());
    int lines = 0;
    for (; !report.eof(); report.next(), ++lines) {
        QString line;
        for (size_t i = 0; i < columns.size(); ++i) {
            const Column &c = *columns[i];
            if (c.decimals < 0) {
                // Text is cut one character short of the width, so the blank keeps a long
                // description off the next column: of 36 characters, 35 can be text.
                line += cell(fields[i]->asString(), c.width - 1, false) + u' ';
                continue;
            }
            const double v = fields[i]->asFloat();
            // The unrounded values are added, so a total can differ from the sum of the printed
            // cells: two lines of 0.0004 show 0.000 each but total 0.001.
            totals[i] += v;
            line += cell(fixed(v, c.decimals), c.width);
        }
        writeOut(line + u'\n');
    }

    // The text columns come first; the totals line puts the line count under them.
    int textWidth = 0;
    QString sums;
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column &c = *columns[i];
        if (c.decimals < 0)
            textWidth += c.width;
        else
            sums += cell(c.summed ? fixed(totals[i], c.decimals) : QString(), c.width);
    }
    writeOut(rule + cell(QStringLiteral("Total: %1 linhas").arg(lines), textWidth, false) + sums +
             u'\n');
}

// Checks the options, confirms that the inventory exists, prepares its stock and prints the
// report. The order matters: a wrong option ends before the file is opened, and an unknown
// inventory before anything is prepared.
int summary(const QStringList &args)
{
    const Arguments parsed = parseArguments(
        args, {QStringLiteral("inventory"), QStringLiteral("basis"), QStringLiteral("table")});
    // Twelve digits at most, so the later conversion to double is exact; a double holds every
    // whole number up to 2^53.
    const auto inventory = parsed.number(QStringLiteral("inventory"), 0, 999999999999LL);
    if (!inventory)
        throw UsageError("--inventory N is required");
    // The range also guards the lookup in kBases, which has five entries, 0 to 4.
    const int basis = int(parsed.number(QStringLiteral("basis"), 0, 4).value_or(0));
    const auto table = parsed.number(QStringLiteral("table"), 0, 999999999999LL);
    if (basis == 2 && !table)
        throw UsageError("basis 2 (Tabela Preço Estoque) needs --table SEQ");

    db::Database database(QStringLiteral("hostdb"));
    openDatabase(database, parsed.file);

    db::Query header(database.databaseName());
    // The join means that an inventory whose warehouse row is missing is reported as not found
    // too. A situacao other than 0, 1 or 2 gives NULL, as decode has no default here.
    header.sql().setText(QStringLiteral(
        "select i.id_inventario, i.data, a.codigo_almoxarifado || ' - ' || a.nome almoxarifado,\n"
        "       decode(i.situacao,0,'Pendente',1,'Iniciado',2,'Finalizado') descricao_situacao\n"
        "  from quela_pcp.inventario i, quela_mat.almoxarifado a\n"
        " where i.codigo_almoxarifado = a.codigo_almoxarifado\n"
        "   and i.id_inventario = :id_inventario"));
    header.paramByName(QStringLiteral("id_inventario")).setAsFloat(double(*inventory));
    header.open();
    if (header.isEmpty()) {
        writeErr(QStringLiteral("hostdb: inventory %1 not found\n").arg(*inventory));
        return 1;
    }

    // As the report form does: prepare the stock, then run the report query.
    db::Query prepara(database.databaseName());
    // The statement is kept as a list of lines and has to be assembled before its parameter can be
    // set.
    for (const QString &line : inventory_summary::kPreparaEstoqueSql)
        prepara.sql().add(line);
    prepara.paramByName(QStringLiteral("id_inventario")).setAsFloat(double(*inventory));
    prepara.execSql();

    db::Query report(database.databaseName());
    for (const QString &line : inventory_summary::kRelatorioSql)
        report.sql().add(line);
    report.paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(double(*inventory));
    report.paramByName(QStringLiteral("p_custo")).setAsInteger(basis);
    // Without --table the parameter is sent as 0. That happens only for the other bases, since
    // basis 2 without a table was refused above.
    report.paramByName(QStringLiteral("p_tabela_preco_estoque"))
        .setAsFloat(double(table.value_or(0)));
    report.open();

    // header is still open on its first row, so its fields can be read here. All five texts go
    // into one arg() call, so a percent sign in a warehouse name is not taken for a placeholder.
    writeOut(QStringLiteral("Sumário de Inventário %1 - %2 - %3 - %4\nValor unitário: %5\n\n")
                 .arg(header.fieldByName(QStringLiteral("ID_INVENTARIO")).asString(),
                      header.fieldByName(QStringLiteral("DATA")).asString(),
                      header.fieldByName(QStringLiteral("ALMOXARIFADO")).asString(),
                      header.fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString(),
                      QString::fromUtf8(kBases[basis])));
    // Basis 4 lists no values, so the four price columns are left out.
    printSummary(report, basis != 4);
    return 0;
}

} // namespace

// Picks the command and turns each failure into an exit code: 2 for wrong usage, 1 for a database
// or other error, otherwise what the command returns.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The program name is dropped and the command taken off, so the command functions see only
    // their own arguments.
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    // UsageError has to be caught before std::exception, its base; the other way round, bad input
    // would end with code 1 and no usage text.
    try {
        if (command == QStringLiteral("create"))
            return create(args);
        if (command == QStringLiteral("sql"))
            return sql(args);
        if (command == QStringLiteral("summary"))
            return summary(args);
        if (command == QStringLiteral("--help") || command == QStringLiteral("-h")) {
            // Help that was asked for goes to standard output with code 0, while the same text
            // after an error goes to standard error.
            writeOut(QString::fromLatin1(kUsage));
            return 0;
        }
        throw UsageError(command.isEmpty() ? "no command given"
                                           : "unknown command '" + command.toStdString() + "'");
    } catch (const UsageError &e) {
        writeErr(QStringLiteral("hostdb: %1\n\n%2")
                     .arg(QString::fromStdString(e.what()), QString::fromLatin1(kUsage)));
        return 2;
    } catch (const db::DatabaseError &e) {
        writeErr(QStringLiteral("hostdb: %1\n").arg(e.message()));
        return 1;
    } catch (const std::exception &e) {
        writeErr(QStringLiteral("hostdb: %1\n").arg(QString::fromStdString(e.what())));
        return 1;
    }
}
