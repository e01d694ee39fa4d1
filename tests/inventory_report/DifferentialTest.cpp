// Random inventories of every shape, each summarised by the plug-in three ways (the batch PDF
// through the host stand-in, the batch spreadsheet, the preview's pages) and set against a
// summary worked out here, plainly, from the raw tables: every row, total and product group with
// its boxes.
//
// SUMARIO_DIFF_INVENTORIES=N compares N random inventories besides the fixed seeds (default 4);
// SUMARIO_DIFF_SEED=S compares seed S alone. A seed that fails is printed; it joins kFixedSeeds.
#include "HostFixture.h"
#include "RawDb.h"
#include "TestSupport.h"
#include "WorkbookReader.h"

#include "base/FormatSettings.h"
#include "forms/Dialogs.h"
#include "forms/U_Preview.h"
#include "forms/controls/RadioGroup.h"
#include "hostdb/OracleDialect.h"
#include "report/PageViewer.h"
#include "report/Report.h"
#include "reports/inventory_summary/InventoryReportLayouts.h"
#include "reports/inventory_summary/U_RSumarioInventarioFisico.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>

namespace inventoryreport {
namespace {

// ---- Exact decimals, in billionths (three decimals of weight times six of unit value) ----

using Num = __int128;
constexpr Num kOne = 1000000000;

Num parseNum(const QString &text)
{
    QString t = text.trimmed();
    const bool negative = t.startsWith(u'-');
    if (negative)
        t.remove(0, 1);
    const qsizetype point = t.indexOf(u'.');
    const QString whole = point < 0 ? t : t.left(point);
    QString fraction = point < 0 ? QString() : t.mid(point + 1);
    fraction = fraction.leftJustified(9, u'0').left(9);
    const Num n = Num(whole.toLongLong()) * kOne + Num(fraction.toLongLong());
    return negative ? -n : n;
}

// A REAL as the host's NUMBER held it: through its 15 significant digits.
Num fromReal(const QVariant &value)
{
    if (value.isNull())
        return 0;
    if (value.typeId() == QMetaType::LongLong)
        return Num(value.toLongLong()) * kOne;
    const double real = value.toDouble();
    const int whole = real == 0 ? 1 : int(std::floor(std::log10(std::abs(real)))) + 1;
    return parseNum(QString::number(real, 'f', std::clamp(15 - whole, 0, 9)));
}

Num roundTo(Num value, int decimals) // half away from zero
{
    Num step = 1;
    for (int i = decimals; i < 9; ++i)
        step *= 10;
    const Num magnitude = (value < 0 ? -value : value) + step / 2;
    const Num rounded = magnitude / step * step;
    return value < 0 ? -rounded : rounded;
}

// "#,0", "#,0.00", "#,0.000" with a point for thousands and a comma for decimals; a value that
// rounds to zero has no sign.
QString format(Num value, int decimals)
{
    const Num rounded = roundTo(value, decimals);
    Num step = 1;
    for (int i = decimals; i < 9; ++i)
        step *= 10;
    Num units = (rounded < 0 ? -rounded : rounded) / step;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(units % 10)));
        units /= 10;
    } while (units > 0);
    digits = digits.rightJustified(decimals + 1, u'0');
    QString whole = digits.left(digits.size() - decimals);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u'.');
    const QString sign = rounded < 0 ? QStringLiteral("-") : QString();
    return sign + (decimals > 0 ? whole + u',' + digits.right(decimals) : whole);
}

// ---- Reading the raw tables ----

using Rows = std::vector<std::vector<QVariant>>;

Rows select(RawDb &db, const QString &sql)
{
    Rows rows;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.toUtf8().constData(), -1, &stmt, nullptr) !=
        SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db.handle()) << " in " << sql.toStdString();
        return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<QVariant> row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            row.push_back(RawDb::columnValue(stmt, c));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

// ---- The summary worked out from the tables ----

struct Box
{
    qint64 lot;
    QString text; // "number weight" as printed
};

struct Row
{
    qint64 line = 0, product = 0, code = 0, material = 0;
    QString description;
    Num balanceKg = 0, balanceUnits = 0, countedKg = 0, countedUnits = 0, unitValue = 0;
    std::vector<Box> boxes; // in the order they were read

    Num divergenceKg() const { return countedKg - balanceKg; }
    Num divergenceUnits() const { return countedUnits - balanceUnits; }
};

// The printed columns of a layout, each with its value.
struct Column
{
    const char *field;
    int decimals;
    Num (*value)(const Row &);
};

// Weight times unit value, exact.
Num valued(Num kg, Num unitValue)
{
    return kg * unitValue / kOne;
}

const std::vector<Column> kQuantities = {
    {"SALDO_ANTERIOR_UN", 0, [](const Row &r) { return r.balanceUnits; }},
    {"SALDO_ANTERIOR_KG", 2, [](const Row &r) { return r.balanceKg; }},
    {"CONTAGEM_UN", 0, [](const Row &r) { return r.countedUnits; }},
    {"CONTAGEM_KG", 2, [](const Row &r) { return r.countedKg; }},
    {"DIVERGENCIA_UN", 0, [](const Row &r) { return r.divergenceUnits(); }},
    {"DIVERGENCIA_KG", 2, [](const Row &r) { return r.divergenceKg(); }},
};
const std::vector<Column> kValues = {
    {"VALOR_UNITARIO", 2, [](const Row &r) { return r.unitValue; }},
    {"SALDO_ANTERIOR_UN", 0, [](const Row &r) { return r.balanceUnits; }},
    {"SALDO_ANTERIOR_KG", 3, [](const Row &r) { return r.balanceKg; }},
    {"VALOR_TOTAL_ANTERIOR", 2, [](const Row &r) { return valued(r.balanceKg, r.unitValue); }},
    {"CONTAGEM_UN", 0, [](const Row &r) { return r.countedUnits; }},
    {"CONTAGEM_KG", 3, [](const Row &r) { return r.countedKg; }},
    {"VALOR_TOTAL_OONTAGEM", 2, [](const Row &r) { return valued(r.countedKg, r.unitValue); }},
    {"DIVERGENCIA_UN", 0, [](const Row &r) { return r.divergenceUnits(); }},
    {"DIVERGENCIA_KG", 3, [](const Row &r) { return r.divergenceKg(); }},
    {"VALOR_TOTAL_DIVERGENCIA", 2,
     [](const Row &r) { return valued(r.divergenceKg(), r.unitValue); }},
};

struct Summary
{
    std::vector<Row> rows; // by description; rows of one description in any order
    bool hasBaseDate = false;
};

// The latest value of a valuation history on or before the valuation day, 0 without one,
// rounded to six decimals.
Num valuation(RawDb &db, int basis, const Row &row, qint64 store, qint64 company, qint64 table,
              const QVariant &day)
{
    if (day.isNull())
        return 0;
    const QString at = QString::number(day.toDouble(), 'g', 17);
    QString sql;
    switch (basis) {
    case 0:
        sql = QStringLiteral("SELECT CUSTO, DATA FROM QUELA_PCP__CUSTO_PRODUTO_HIST WHERE "
                             "SEQUENCIAL_PRODUTO = %1 AND CODIGO_ALMOXARIFADO = %2")
                  .arg(row.product)
                  .arg(store);
        break;
    case 1:
        sql = QStringLiteral("SELECT CUSTO, DATA FROM QUELA_MAT__CUSTO_MEDIO_HIST WHERE "
                             "CODIGO_MATERIAL = %1 AND CODIGO_EMPRESA = %2")
                  .arg(row.material)
                  .arg(company);
        break;
    case 2:
        sql = QStringLiteral("SELECT PRECO, DATA FROM QUELA_VEN__PRECO_TABELA_ITEM WHERE "
                             "SEQUENCIAL_TABELA_PRECO = %1 AND SEQUENCIAL_PRODUTO = %2")
                  .arg(table)
                  .arg(row.product);
        break;
    case 3:
        sql = QStringLiteral("SELECT VALOR, DATA FROM QUELA_MAT__ULTIMA_ENTRADA WHERE "
                             "CODIGO_MATERIAL = %1 AND CODIGO_EMPRESA = %2 AND "
                             "CODIGO_ALMOXARIFADO = %3")
                  .arg(row.material)
                  .arg(company)
                  .arg(store);
        break;
    default:
        return 0;
    }
    std::optional<double> latest;
    QVariant value;
    for (const auto &history : select(db, sql)) {
        const double when = history[1].toDouble();
        if (when <= at.toDouble() && (!latest || when > *latest)) {
            latest = when;
            value = history[0];
        }
    }
    return roundTo(fromReal(value), 6);
}

Summary summarise(RawDb &db, qint64 inventory, int basis)
{
    Summary summary;
    const Rows header = select(db, QStringLiteral("SELECT I.DATA_BASE_ESTOQUE, "
                                                  "I.DATA_FIM_CONTAGEM, I.CODIGO_ALMOXARIFADO, "
                                                  "A.CODIGO_EMPRESA FROM QUELA_PCP__INVENTARIO I "
                                                  "JOIN QUELA_MAT__ALMOXARIFADO A ON "
                                                  "A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO "
                                                  "WHERE I.ID_INVENTARIO = %1")
                                       .arg(inventory));
    if (header.empty())
        return summary;
    const QVariant day = header[0][0].isNull() ? header[0][1] : header[0][0];
    summary.hasBaseDate = !header[0][0].isNull();
    const qint64 store = header[0][2].toLongLong();
    const qint64 company = header[0][3].toLongLong();
    const QVariant table =
        db.value(QStringLiteral("SELECT TABELA_PRECO_ESTOQUE FROM QUELA_VEN__PARAMETROS WHERE "
                                "CODIGO_EMPRESA = %1")
                     .arg(company));

    std::map<qint64, std::tuple<qint64, qint64, QString>> products; // code, material, text
    for (const auto &p : select(db, QStringLiteral("SELECT SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, "
                                                   "CODIGO_MATERIAL, DESCRICAO FROM "
                                                   "QUELA_VEN__PRODUTO"))) {
        products[p[0].toLongLong()] = {p[1].toLongLong(), p[2].toLongLong(), p[3].toString()};
    }

    // One row per product line and product as the line holds it: code, material, description.
    std::map<std::tuple<qint64, qint64, qint64, qint64, QString>, Row> rows;
    auto rowFor = [&rows](qint64 line, qint64 product, qint64 code, qint64 material,
                          const QString &description) -> Row & {
        Row &row = rows[{line, code, material, product, description}];
        row.line = line;
        row.product = product;
        row.code = code;
        row.material = material;
        row.description = description;
        return row;
    };
    // The previous balance, under the product's description as it is now.
    for (const auto &b :
         select(db, QStringLiteral("SELECT ID_INVENTARIO_PRODUTO, SEQUENCIAL_PRODUTO, "
                                   "CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO_PRODUTO, "
                                   "PESO_ESTOQUE, QUANTIDADE_ESTOQUE FROM "
                                   "QUELA_PCP__SALDO_ANTERIOR WHERE ID_INVENTARIO = %1")
                        .arg(inventory))) {
        const auto product = products.find(b[1].toLongLong());
        const QString description =
            product == products.end() ? b[4].toString() : std::get<2>(product->second);
        Row &row = rowFor(b[0].toLongLong(), b[1].toLongLong(), b[2].toLongLong(),
                          b[3].toLongLong(), description);
        row.balanceKg += fromReal(b[5]);
        row.balanceUnits += fromReal(b[6]);
    }
    // The labels read, each under the product of its lot; a lot of no product counts nothing.
    for (const auto &l :
         select(db, QStringLiteral("SELECT IC.ID_INVENTARIO_PRODUTO, L.SEQUENCIAL_PRODUTO, "
                                   "L.ID_LOTE_ENTRADA, L.NUMERO_CAIXA, L.PESO FROM "
                                   "QUELA_PCP__INVENTARIO_CONTAGEM IC, "
                                   "QUELA_PCP__INVENTARIO_PRODUTO IP, "
                                   "QUELA_PCP__LOTE_ENTRADA_DTBASE L WHERE "
                                   "IP.ID_INVENTARIO_PRODUTO = IC.ID_INVENTARIO_PRODUTO AND "
                                   "L.ID_LOTE_ENTRADA = IC.ID_LOTE_ENTRADA AND "
                                   "IP.ID_INVENTARIO = %1")
                        .arg(inventory))) {
        const auto product = products.find(l[1].toLongLong());
        if (product == products.end())
            continue;
        const auto &[code, material, description] = product->second;
        Row &row = rowFor(l[0].toLongLong(), l[1].toLongLong(), code, material, description);
        const Num kg = fromReal(l[4]);
        row.countedKg += kg;
        row.countedUnits += kOne;
        row.boxes.push_back({l[2].toLongLong(), l[3].toString() + u' ' + format(kg, 2)});
    }
    for (auto &[key, row] : rows) {
        std::sort(row.boxes.begin(), row.boxes.end(),
                  [](const Box &a, const Box &b) { return a.lot < b.lot; });
        row.unitValue = valuation(db, basis, row, store, company, table.toLongLong(), day);
        summary.rows.push_back(row);
    }
    std::stable_sort(summary.rows.begin(), summary.rows.end(), [](const Row &a, const Row &b) {
        return a.description < b.description; // as the bytes compare
    });
    return summary;
}

// ---- Reading what was printed ----

// A page's text as lines of blank-separated words, top to bottom.
using Lines = QStringList;

const QRegularExpression kNumber(QStringLiteral("^(-?[0-9.]+(,[0-9]+)?|###)$"));

struct Printed
{
    struct Entry
    {
        bool isRow = false;
        qint64 code = 0;
        QString description;
        QStringList numbers; // a row's columns, or a label line's "number weight" pairs
    };
    std::vector<Entry> entries;
    QStringList totals;
};

// Rows, label lines and totals, from the lines between each page's column headings and footer.
Printed parse(const Lines &lines, int columns)
{
    Printed printed;
    bool body = false;
    for (const QString &line : lines) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        if (words.first() == QStringLiteral("Produto") &&
            words.contains(QStringLiteral("Descrição"))) {
            body = true;
            continue;
        }
        if (words.first() == QStringLiteral("MORVELIX")) {
            body = false;
            continue;
        }
        if (!body)
            continue;
        const bool allNumbers = std::all_of(words.cbegin(), words.cend(), [](const QString &w) {
            return kNumber.match(w).hasMatch();
        });
        if (allNumbers) {
            Printed::Entry entry;
            for (qsizetype i = 0; i + 1 < words.size(); i += 2)
                entry.numbers << words[i] + u' ' + words[i + 1];
            if (words.size() % 2 != 0)
                entry.numbers << words.last();
            printed.entries.push_back(entry);
            continue;
        }
        bool isCode = false;
        const qint64 code = words.first().toLongLong(&isCode);
        if (!isCode || words.size() < columns + 2) {
            ADD_FAILURE() << "unexpected line: " << line.toStdString();
            continue;
        }
        Printed::Entry row;
        row.isRow = true;
        row.code = code;
        row.description = words.mid(1, words.size() - 1 - columns).join(u' ');
        row.numbers = words.mid(words.size() - columns);
        printed.entries.push_back(row);
    }
    // The last line of numbers is the totals.
    if (!printed.entries.empty() && !printed.entries.back().isRow) {
        const Printed::Entry last = printed.entries.back();
        printed.entries.pop_back();
        for (const QString &pair : last.numbers)
            printed.totals << pair.split(u' ');
    }
    return printed;
}

Lines pdfLines(const QString &pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    tool.waitForFinished(120000);
    return QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n');
}

// The preview's pages as the viewer paints them: the texts of their display lists, a line for
// each row of texts (a number made smaller to fit stands a little lower), left to right.
Lines documentLines(const report::Document &document)
{
    Lines lines;
    for (const report::Page &page : document.pages) {
        std::vector<std::tuple<float, float, QString>> texts; // top, left, text
        for (const report::DisplayItem &item : page.items) {
            if (item.kind == report::DisplayItem::Kind::Text)
                texts.emplace_back(item.y, item.x, page.textOf(item).toString());
        }
        std::sort(texts.begin(), texts.end());
        for (size_t first = 0; first < texts.size();) {
            size_t end = first;
            while (end < texts.size() && std::get<0>(texts[end]) - std::get<0>(texts[first]) < 1.2f)
                ++end;
            std::sort(texts.begin() + qsizetype(first), texts.begin() + qsizetype(end),
                      [](const auto &a, const auto &b) { return std::get<1>(a) < std::get<1>(b); });
            QStringList words;
            for (size_t i = first; i < end; ++i)
                words << std::get<2>(texts[i]);
            lines << words.join(u' ');
            first = end;
        }
    }
    return lines;
}

// Where a batch run's overflow message points: "CODIGO_PRODUTO 123", "NUMERO_CAIXA 456" or
// "total", and the column by the caption the page prints over it.
QString overflowKey(const QString &line, const QString &field)
{
    return line + u'/' + inventory_summary::InventoryReportLayouts::columnCaption(field);
}

// The whole number of each ### a batch run printed, by overflowKey.
std::map<QString, QString> overflows(const QString &errors)
{
    static const QRegularExpression message(
        QStringLiteral("^Página \\d+, (?:(produto|caixa) (\\d+)|(total)), coluna \"([^\"]+)\": "
                       "o número (\\S+) "));
    std::map<QString, QString> found;
    for (const QString &line : errors.split(u'\n')) {
        const auto m = message.match(line);
        if (!m.hasMatch())
            continue;
        const QString where = m.captured(3).isEmpty() ? (m.captured(1) == QLatin1String("produto")
                                                             ? QStringLiteral("CODIGO_PRODUTO ")
                                                             : QStringLiteral("NUMERO_CAIXA ")) +
                                                            m.captured(2)
                                                      : m.captured(3);
        found[where + u'/' + m.captured(4)] = m.captured(5);
    }
    return found;
}

// ---- Comparing ----

struct Comparison
{
    const Summary &expected;
    const std::vector<Column> &columns;
    const std::map<QString, QString> &overflow;
    QStringList faults;

    // A printed value, or ### where the batch run named that number. The embedded database
    // computes differences and products in binary, so a value exactly half-way at its last
    // printed place may land on either side of it.
    // A printed value, or ### where the batch run named that number. The embedded database
    // computes in binary and reads a result to 15 significant digits, so the printed value may
    // stand off the exact one by those digits' error in each of the `terms` values it adds up
    // (a value exactly half-way at its last printed place may round either way).
    bool sameNumber(const QString &printed, int decimals, Num exact, const QString &where,
                    int terms = 1) const
    {
        const auto named = overflow.find(where);
        const QString text =
            printed == QStringLiteral("###") && named != overflow.end() ? named->second : printed;
        if (!kNumber.match(text).hasMatch() || text == QStringLiteral("###"))
            return false;
        if (text == format(exact, decimals))
            return true;
        Num step = 1;
        for (int i = decimals; i < 9; ++i)
            step *= 10;
        const Num off = parseNum(QString(text).remove(u'.').replace(u',', u'.')) - exact;
        const Num magnitude = exact < 0 ? -exact : exact;
        return (off < 0 ? -off : off) <= step / 2 + magnitude / 100000000000000 * terms;
    }

    QStringList expectedNumbers(const Row &row) const
    {
        QStringList numbers;
        for (const Column &c : columns)
            numbers << format(c.value(row), c.decimals);
        return numbers;
    }

    bool rowMatches(const Printed::Entry &printed, const Row &row) const
    {
        if (printed.code != row.code || printed.description != row.description ||
            printed.numbers.size() != qsizetype(columns.size()))
            return false;
        for (size_t c = 0; c < columns.size(); ++c) {
            const Column &column = columns[c];
            if (!sameNumber(printed.numbers[qsizetype(c)], column.decimals, column.value(row),
                            overflowKey(QStringLiteral("CODIGO_PRODUTO %1").arg(row.code),
                                        QLatin1String(column.field))))
                return false;
        }
        return true;
    }

    void check(const Printed &printed)
    {
        // Rows in order of description; among rows of one description, any row not yet printed.
        std::vector<const Row *> order;
        std::vector<bool> used(expected.rows.size(), false);
        std::vector<std::pair<const Row *, QStringList>> groups; // each group's printed boxes
        size_t next = 0;
        for (const Printed::Entry &entry : printed.entries) {
            if (!entry.isRow) {
                if (groups.empty()) {
                    faults
                        << QStringLiteral("boxes before any row: %1").arg(entry.numbers.join(", "));
                    continue;
                }
                groups.back().second << entry.numbers;
                continue;
            }
            if (next >= expected.rows.size()) {
                faults << QStringLiteral("row %1 %2 %3 printed beyond the expected rows")
                              .arg(entry.code)
                              .arg(entry.description, entry.numbers.join(u' '));
                continue;
            }
            const QString &description = expected.rows[next].description;
            const Row *match = nullptr;
            for (size_t i = next;
                 i < expected.rows.size() && expected.rows[i].description == description; ++i) {
                if (!used[i] && rowMatches(entry, expected.rows[i])) {
                    used[i] = true;
                    match = &expected.rows[i];
                    break;
                }
            }
            while (next < used.size() && used[next])
                ++next;
            if (!match) {
                faults << QStringLiteral("printed row %1 %2 [%3]; expected a row of \"%4\": %5")
                              .arg(entry.code)
                              .arg(entry.description, entry.numbers.join(u' '), description,
                                   describe(description));
                return;
            }
            if (groups.empty() || (!order.empty() && order.back()->line != match->line))
                groups.emplace_back(match, QStringList());
            order.push_back(match);
        }
        for (size_t i = 0; i < used.size(); ++i) {
            if (!used[i])
                faults << QStringLiteral("row not printed: %1 %2 [%3]")
                              .arg(expected.rows[i].code)
                              .arg(expected.rows[i].description,
                                   expectedNumbers(expected.rows[i]).join(u' '));
        }
        // Each group lists the boxes its rows counted, row after row.
        size_t at = 0;
        for (const auto &[first, printedBoxes] : groups) {
            QStringList wanted;
            for (; at < order.size() && order[at]->line == first->line; ++at) {
                for (const Box &box : order[at]->boxes)
                    wanted << box.text;
            }
            // A weight printed ### reads as the number the batch run named.
            QStringList boxes;
            for (const QString &box : printedBoxes) {
                const QString number = box.section(u' ', 0, 0);
                const auto named = overflow.find(overflowKey(
                    QStringLiteral("NUMERO_CAIXA %1").arg(number), QStringLiteral("PESO")));
                const bool cut = box.endsWith(QStringLiteral(" ###")) && named != overflow.end();
                boxes << (cut ? number + u' ' + named->second : box);
            }
            if (boxes != wanted) {
                faults << QStringLiteral("boxes under the group of line %1 (%2): printed %3 [%4], "
                                         "expected %5 [%6]")
                              .arg(first->line)
                              .arg(first->description)
                              .arg(boxes.size())
                              .arg(boxes.join(", "))
                              .arg(wanted.size())
                              .arg(wanted.join(", "));
            }
        }
        checkTotals(printed.totals);
    }

    void checkTotals(const QStringList &printed)
    {
        if (expected.rows.empty())
            return;
        QStringList wanted;
        bool same = true;
        int i = 0;
        for (const Column &c : columns) {
            if (QLatin1String(c.field) == QLatin1String("VALOR_UNITARIO"))
                continue;
            Num exact = 0;
            for (const Row &row : expected.rows)
                exact += c.value(row);
            wanted << format(exact, c.decimals);
            same = same && sameNumber(printed.value(i++), c.decimals, exact,
                                      overflowKey(QStringLiteral("total"), QLatin1String(c.field)),
                                      int(expected.rows.size()));
        }
        if (!same || printed.size() != wanted.size())
            faults << QStringLiteral("totals %1, expected %2")
                          .arg(printed.join(u' '), wanted.join(u' '));
    }

    QString describe(const QString &description) const
    {
        QStringList rows;
        for (const Row &row : expected.rows) {
            if (row.description == description)
                rows << QStringLiteral("%1 line %2 [%3]")
                            .arg(row.code)
                            .arg(row.line)
                            .arg(expectedNumbers(row).join(u' '));
        }
        return rows.join(QStringLiteral("; "));
    }
};

// ---- Running the plug-in ----

struct HostRun
{
    int exitCode = -1;
    QString errors;
};

HostRun runHost(const QStringList &arguments, bool odbc = false)
{
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (odbc)
        env.insert(QStringLiteral("ODBCSYSINI"), testsupport::buildDir() + QStringLiteral("/odbc"));
    host.setProcessEnvironment(env);
    host.start(testsupport::buildDir() + QStringLiteral("/host/quela-host"), arguments);
    if (!host.waitForFinished(240000))
        return {};
    return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -2,
            QString::fromLocal8Bit(host.readAllStandardError())};
}

QStringList database(const QString &file, bool odbc)
{
    if (!odbc)
        return {QStringLiteral("--db"), file};
    return {QStringLiteral("--odbc"),
            QStringLiteral("DRIVER={SumarioSQLite3};Database=%1;LoadExt=%2/libquela_hostdb.so;"
                           "SumarioServer=hostdb")
                .arg(file, testsupport::buildDir())};
}

class DifferentialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(testsupport::buildDir() + QStringLiteral("/host/quela-host")))
            GTEST_SKIP() << "quela-host is not built";
        base::useLocaleSeparators(QStringLiteral("pt_BR"));
    }

    void TearDown() override
    {
        form.reset();
        connection.reset();
        forms::setDialogScript({});
        forms::setMessageScript({});
    }

    // The preview's pages of one inventory, with the labels listed.
    Lines preview(const QString &file, qint64 inventory, int basis)
    {
        if (!connection) {
            connection = std::make_unique<hostdb::HostConnection>(QStringLiteral("Data_Base"),
                                                                  db::BackendKind::Sqlite);
            connection->params = {QStringLiteral("SERVER NAME=") + file};
            connection->open();
            forms::setMessageScript([this](const forms::MessageRequest &request) {
                messages << request.text;
                return QMessageBox::Ok;
            });
            form.reset(forms::createForm<inventory_summary::TF_RSumarioInventarioFisico>());
        }
        Lines lines;
        forms::setDialogScript([&lines](QDialog &dialog) -> std::optional<int> {
            auto *window = qobject_cast<forms::TF_Preview *>(&dialog);
            if (!window)
                return std::nullopt;
            report::Report *shown = window->ppViewer1->report();
            window->NumEdit1Enter(nullptr); // the window's showing produces the first page
            shown->pageCount();             // and the rest, as the preview lays them out
            lines = documentLines(shown->document());
            return 0;
        });
        form->edtInventario->setText(QString::number(inventory));
        form->edtInventarioExit(nullptr);
        // Through "Não Listar": the stock price table is proposed afresh for this inventory.
        form->RadioGroup1->button(4)->click();
        form->RadioGroup1->button(basis)->click();
        form->cbCaixas->setChecked(true);
        form->B_Visualiza->click();
        return lines;
    }

    // Compares the three outputs of one inventory with the summary; the faults found.
    QStringList compare(const QString &file, qint64 inventory, int basis, bool odbc)
    {
        RawDb raw(file);
        const Summary expected = summarise(raw, inventory, basis);
        const auto &columns = basis == 4 ? kQuantities : kValues;
        QStringList faults;
        const QString dir = testsupport::tempDir();
        const QStringList request{QStringLiteral("--inventory"), QString::number(inventory),
                                  QStringLiteral("--basis"), QString::number(basis)};

        const QString pdf = dir + QStringLiteral("/sumario.pdf");
        const HostRun printed =
            runHost(database(file, odbc) + request +
                        QStringList{QStringLiteral("--pdf"), pdf, QStringLiteral("--labels")},
                    odbc);
        if (printed.exitCode != 0)
            return {QStringLiteral("PDF run failed: ") + printed.errors};
        const auto overflow = overflows(printed.errors);
        Comparison pdfCheck{expected, columns, overflow, {}};
        pdfCheck.check(parse(pdfLines(pdf), int(columns.size())));
        for (const QString &f : pdfCheck.faults)
            faults << QStringLiteral("PDF: ") + f;

        Comparison previewCheck{expected, columns, overflow, {}};
        previewCheck.check(parse(preview(file, inventory, basis), int(columns.size())));
        for (const QString &f : previewCheck.faults)
            faults << QStringLiteral("preview: ") + f;

        faults << compareSheet(file, request, expected);
        return faults;
    }

    QStringList compareSheet(const QString &file, const QStringList &request,
                             const Summary &expected)
    {
        const QString xlsx = testsupport::tempDir() + QStringLiteral("/sumario.xlsx");
        const HostRun run =
            runHost(database(file, false) + request + QStringList{QStringLiteral("--xlsx"), xlsx});
        if (run.exitCode != 0)
            return {QStringLiteral("spreadsheet run failed: ") + run.errors};
        const auto sheets = testsupport::readWorkbook(xlsx);
        if (sheets.empty() || sheets[0].rows.empty())
            return {QStringLiteral("spreadsheet: no sheet")};
        const auto &cells = sheets[0].rows;
        std::map<QString, size_t> column;
        for (size_t c = 0; c < cells[0].size(); ++c)
            column[cells[0][c].value.toString()] = c;
        QStringList faults;
        if (cells.size() != expected.rows.size() + 1)
            faults << QStringLiteral("spreadsheet: %1 rows, expected %2")
                          .arg(cells.size() - 1)
                          .arg(expected.rows.size());
        // Rows of one description in any order: match each by its line and product.
        std::set<size_t> used;
        for (size_t r = 1; r < cells.size() && r - 1 < expected.rows.size(); ++r) {
            auto cell = [&](const char *name) {
                const auto c = column.find(QLatin1String(name));
                return c == column.end() ? QVariant() : cells[r].at(c->second).value;
            };
            const QString description = cell("DESCRICAO").toString();
            if (description != expected.rows[r - 1].description) {
                faults << QStringLiteral("spreadsheet row %1: %2, expected %3")
                              .arg(r)
                              .arg(description, expected.rows[r - 1].description);
                continue;
            }
            const Row *row = nullptr;
            for (size_t i = 0; i < expected.rows.size(); ++i) {
                const Row &candidate = expected.rows[i];
                if (!used.contains(i) && candidate.description == description &&
                    candidate.line == cell("ID_INVENTARIO_PRODUTO").toLongLong() &&
                    candidate.product == cell("SEQUENCIAL_PRODUTO").toLongLong()) {
                    used.insert(i);
                    row = &candidate;
                    break;
                }
            }
            if (!row) {
                faults << QStringLiteral("spreadsheet row %1: line %2 product %3 not expected")
                              .arg(r)
                              .arg(cell("ID_INVENTARIO_PRODUTO").toString(),
                                   cell("SEQUENCIAL_PRODUTO").toString());
                continue;
            }
            for (const Column &c : kValues) {
                const double wanted = double(c.value(*row)) / double(kOne);
                const double got = cell(c.field).toDouble();
                if (std::abs(got - wanted) > 1e-9 * std::max(1.0, std::abs(wanted)))
                    faults << QStringLiteral("spreadsheet row %1 %2: %3, expected %4")
                                  .arg(r)
                                  .arg(QLatin1String(c.field))
                                  .arg(got, 0, 'g', 17)
                                  .arg(wanted, 0, 'g', 17);
            }
            if (cell("DATA_BASE_ESTOQUE").isNull() == expected.hasBaseDate)
                faults << QStringLiteral("spreadsheet row %1: DATA_BASE_ESTOQUE %2")
                              .arg(r)
                              .arg(cell("DATA_BASE_ESTOQUE").toString());
        }
        return faults;
    }

    std::unique_ptr<hostdb::HostConnection> connection;
    std::unique_ptr<inventory_summary::TF_RSumarioInventarioFisico> form;
    QStringList messages;
};

// ---- The generator ----

// Inventories of every shape, one per seed, all in one host database: boxes of another product
// in a line (sorting next to it, apart from it, and as the line's only boxes), previous balance
// without counts and counts without previous balance, equal descriptions and descriptions that
// differ only by accent or case, a product renamed since its previous balance, 0/1/6/7/13 boxes,
// a line longer than a page, negative, zero, half-way and huge weights and costs, no stock base
// date, an empty inventory, a label whose product row is missing.
class Generator
{
public:
    explicit Generator(RawDb &db) : m_db(db) {}

    // Writes the inventory of a seed (its code is `inventory`); returns the basis to print it on.
    int write(qint64 inventory, quint64 seed)
    {
        QRandomGenerator random(quint32(seed) ^ quint32(seed >> 32));
        auto chance = [&random](int percent) { return int(random.bounded(100)) < percent; };
        const qint64 store = 1000 + inventory;
        const qint64 company = 2000 + inventory;
        const qint64 table = 3000 + inventory;
        const int basis = int(random.bounded(5));
        const double end = 45500 + random.bounded(400) + 0.25;
        const bool hasBase = chance(70);
        const double base = end - random.bounded(5) - 0.5;
        const double valuation = hasBase ? base : end;
        exec(QStringLiteral("INSERT INTO QUELA_FIS__EMPRESA VALUES (%1, 'Empresa %1')")
                 .arg(company));
        exec(QStringLiteral("INSERT INTO QUELA_MAT__ALMOXARIFADO VALUES (%1, 'Câmara %1', %2)")
                 .arg(store)
                 .arg(company));
        exec(QStringLiteral("INSERT INTO QUELA_VEN__TABELA_PRECO VALUES (%1, %1, 'Tabela %1', 0)")
                 .arg(table));
        exec(QStringLiteral("INSERT INTO QUELA_VEN__PARAMETROS VALUES (%1, %2)")
                 .arg(company)
                 .arg(table));
        exec(QStringLiteral("INSERT INTO QUELA_PCP__INVENTARIO VALUES (%1, %2, %3, %4, %5, 2, %6)")
                 .arg(inventory)
                 .arg(day(end - 3))
                 .arg(day(end - 1))
                 .arg(day(end))
                 .arg(hasBase ? day(base) : QStringLiteral("NULL"))
                 .arg(store));
        if (chance(5))
            return basis; // an empty inventory

        // Products: descriptions from a few stems, with ties, accents and case apart.
        static const char *const stems[] = {"Picanha", "Alcatra",   "Costela", "Linguiça",
                                            "Cupim",   "Fraldinha", "Acém",    "Maminha"};
        static const char *const variants[] = {"", "", " Resfriada", " Congelada", " Bovina"};
        const int productCount = 3 + int(random.bounded(14));
        std::vector<qint64> products;
        for (int p = 0; p < productCount; ++p) {
            const qint64 seq = inventory * 1000 + p;
            QString text = QString::fromUtf8(stems[random.bounded(8)]) +
                           QString::fromUtf8(variants[random.bounded(5)]);
            if (chance(15))
                text = text.toLower(); // case apart
            else if (chance(10))
                text.replace(u'a', QStringLiteral("á")); // an accent apart
            exec(QStringLiteral("INSERT INTO QUELA_VEN__PRODUTO VALUES (%1, %2, %3, '%4')")
                     .arg(seq)
                     .arg(seq + 100000)
                     .arg(seq + 200000)
                     .arg(text));
            products.push_back(seq);
            for (int h = 0; h < 3; ++h) {
                // One history row on or before the valuation day and one after, on each basis.
                const double when = h == 0   ? valuation - 10
                                    : h == 1 ? valuation - random.bounded(3)
                                             : valuation + 1;
                const QString at = day(when);
                exec(QStringLiteral(
                         "INSERT INTO QUELA_PCP__CUSTO_PRODUTO_HIST VALUES (%1, %2, %3, %4)")
                         .arg(seq)
                         .arg(store)
                         .arg(at, cost(random)));
                exec(QStringLiteral(
                         "INSERT INTO QUELA_MAT__CUSTO_MEDIO_HIST VALUES (%1, %2, %3, %4)")
                         .arg(seq + 200000)
                         .arg(company)
                         .arg(at, cost(random)));
                exec(QStringLiteral(
                         "INSERT INTO QUELA_VEN__PRECO_TABELA_ITEM VALUES (%1, %2, %3, %4)")
                         .arg(table)
                         .arg(seq)
                         .arg(at, cost(random)));
                exec(QStringLiteral(
                         "INSERT INTO QUELA_MAT__ULTIMA_ENTRADA VALUES (%1, %2, %3, %4, %5)")
                         .arg(seq + 200000)
                         .arg(company)
                         .arg(store)
                         .arg(at, cost(random)));
                if (chance(20))
                    break; // no value on or before the day: 0
            }
        }

        // Product lines, each with its own product.
        const int lineCount = 1 + int(random.bounded(std::min<qsizetype>(productCount, 12)));
        for (int l = 0; l < lineCount; ++l) {
            const qint64 line = inventory * 1000 + l;
            const qint64 own = products[size_t(l)];
            exec(QStringLiteral("INSERT INTO QUELA_PCP__INVENTARIO_PRODUTO VALUES (%1, %2, %3)")
                     .arg(line)
                     .arg(inventory)
                     .arg(own));
            if (!chance(20)) { // previous balance, in one or two rows
                const int parts = 1 + int(random.bounded(2));
                for (int b = 0; b < parts; ++b) {
                    exec(QStringLiteral("INSERT INTO QUELA_PCP__SALDO_ANTERIOR SELECT %1, %2, "
                                        "CODIGO_PRODUTO, CODIGO_MATERIAL, SEQUENCIAL_PRODUTO, "
                                        "DESCRICAO, %3, %4 FROM QUELA_VEN__PRODUTO WHERE "
                                        "SEQUENCIAL_PRODUTO = %5")
                             .arg(inventory)
                             .arg(line)
                             .arg(weight(random))
                             .arg(int(random.bounded(40)) - 5)
                             .arg(own));
                }
            }
            // A product renamed since its previous balance.
            if (chance(8)) {
                exec(
                    QStringLiteral("UPDATE QUELA_VEN__PRODUTO SET DESCRICAO = DESCRICAO || ' Nova' "
                                   "WHERE SEQUENCIAL_PRODUTO = %1")
                        .arg(own));
            }
            // Boxes of its own product: none (balance only) or 1/6/7/13 at the edges of a row of
            // six, or a few, or more than a page holds.
            static const int counts[] = {0, 1, 6, 7, 13, 3, 5};
            const bool onlyOthers = chance(10);
            const int ownBoxes = onlyOthers ? 0 : chance(3) ? 260 : counts[random.bounded(7)];
            addBoxes(random, line, own, ownBoxes);
            // Boxes read under the wrong line: of a product that sorts apart or next to it, or of
            // one whose description is the line's own but its last letter (its row comes just
            // before the line's own), and maybe the line's only boxes.
            if (onlyOthers || chance(25)) {
                qint64 other = products[random.bounded(productCount)];
                if (chance(50)) {
                    other = inventory * 1000 + 500 + l;
                    exec(QStringLiteral("INSERT INTO QUELA_VEN__PRODUTO SELECT %1, %1 + 100000, %1 "
                                        "+ 200000, SUBSTR(DESCRICAO, 1, LENGTH(DESCRICAO) - 1) "
                                        "FROM QUELA_VEN__PRODUTO WHERE SEQUENCIAL_PRODUTO = %2")
                             .arg(other)
                             .arg(own));
                }
                addBoxes(random, line, other, 1 + int(random.bounded(8)));
            }
            // A label whose lot names no product.
            if (chance(5))
                addBoxes(random, line, 999999999, 1);
        }
        return basis;
    }

private:
    static QString day(double d) { return QString::number(d, 'g', 17); }

    static QString weight(QRandomGenerator &random)
    {
        switch (random.bounded(10)) {
        case 0:
            return QStringLiteral("0");
        case 1:
            return QStringLiteral("-%1.%2")
                .arg(random.bounded(50))
                .arg(random.bounded(1000), 3, 10, QLatin1Char('0'));
        case 2:
            return QStringLiteral("%1.005").arg(random.bounded(100)); // half-way at two places
        case 3:
            return QStringLiteral("%1.%2")
                .arg(random.bounded(900000000) + 100000000)
                .arg(random.bounded(1000), 3, 10, QLatin1Char('0')); // huge
        default:
            return QStringLiteral("%1.%2")
                .arg(random.bounded(60))
                .arg(random.bounded(1000), 3, 10, QLatin1Char('0'));
        }
    }

    static QString cost(QRandomGenerator &random)
    {
        switch (random.bounded(8)) {
        case 0:
            return QStringLiteral("0");
        case 1:
            return QStringLiteral("-%1.25").arg(random.bounded(10));
        case 2:
            return QStringLiteral("%1.0000005").arg(random.bounded(50)); // half-way at six places
        case 3:
            return QStringLiteral("%1.125").arg(random.bounded(99999) + 90000); // huge
        default:
            return QStringLiteral("%1.%2")
                .arg(random.bounded(80))
                .arg(random.bounded(1000000), 6, 10, QLatin1Char('0'));
        }
    }

    void addBoxes(QRandomGenerator &random, qint64 line, qint64 product, int count)
    {
        for (int b = 0; b < count; ++b) {
            const qint64 lot = ++m_lot;
            exec(
                QStringLiteral("INSERT INTO QUELA_PCP__LOTE_ENTRADA_DTBASE VALUES (%1, %2, %3, %4)")
                    .arg(lot)
                    .arg(100000 + lot)
                    .arg(random.bounded(4) == 0
                             ? weight(random)
                             : QStringLiteral("%1.%2")
                                   .arg(5 + random.bounded(30))
                                   .arg(random.bounded(1000), 3, 10, QLatin1Char('0')))
                    .arg(product));
            exec(QStringLiteral("INSERT INTO QUELA_PCP__INVENTARIO_CONTAGEM VALUES (%1, %2)")
                     .arg(line)
                     .arg(lot));
        }
    }

    void exec(const QString &sql) { m_db.exec(sql); }

    RawDb &m_db;
    qint64 m_lot = 0;
};

// The shapes found printed wrong on a sample (`hostdb create --products 30 --labels 600 --seed
// 5`, inventory 1): a line with its own previous balance whose every box is of another product's
// lots, that product's description sorting just before its own (the two rows one under the other);
// a few such lines in the valued layout; a product renamed since its previous balance.
TEST_F(DifferentialTest, SampleShapesPrintAsWorkedOutFromTheTables)
{
    const QString sample = testsupport::tempDir() + QStringLiteral("/amostra.db");
    QProcess create;
    create.start(testsupport::buildDir() + QStringLiteral("/hostdb"),
                 {QStringLiteral("create"), sample, QStringLiteral("--products"),
                  QStringLiteral("30"), QStringLiteral("--labels"), QStringLiteral("600"),
                  QStringLiteral("--seed"), QStringLiteral("5"), QStringLiteral("--role-password"),
                  QStringLiteral("segredo")});
    ASSERT_TRUE(create.waitForFinished(120000));
    ASSERT_EQ(create.exitCode(), 0) << create.readAllStandardError().toStdString();

    // Lines of inventory 1 with a previous balance and boxes read.
    const QString lines = QStringLiteral(
        "SELECT IP.ID_INVENTARIO_PRODUTO FROM QUELA_PCP__INVENTARIO_PRODUTO IP WHERE "
        "IP.ID_INVENTARIO = 1 AND EXISTS (SELECT 1 FROM QUELA_PCP__SALDO_ANTERIOR S WHERE "
        "S.ID_INVENTARIO_PRODUTO = IP.ID_INVENTARIO_PRODUTO) AND EXISTS (SELECT 1 FROM "
        "QUELA_PCP__INVENTARIO_CONTAGEM C WHERE C.ID_INVENTARIO_PRODUTO = "
        "IP.ID_INVENTARIO_PRODUTO) ORDER BY IP.ID_INVENTARIO_PRODUTO LIMIT %1");
    // Their boxes become lots of a product whose description is the line's own but its last
    // letter.
    const auto wrongLine = [&lines](int count) {
        return QStringList{
            QStringLiteral("CREATE TEMP TABLE LINHAS AS ") + lines.arg(count),
            QStringLiteral(
                "INSERT INTO QUELA_VEN__PRODUTO SELECT 900000 + P.SEQUENCIAL_PRODUTO, 900000 + "
                "P.CODIGO_PRODUTO, 900000 + P.CODIGO_MATERIAL, SUBSTR(P.DESCRICAO, 1, "
                "LENGTH(P.DESCRICAO) - 1) FROM QUELA_VEN__PRODUTO P, "
                "QUELA_PCP__INVENTARIO_PRODUTO IP WHERE P.SEQUENCIAL_PRODUTO = "
                "IP.SEQUENCIAL_PRODUTO AND IP.ID_INVENTARIO_PRODUTO IN (SELECT * FROM LINHAS)"),
            QStringLiteral(
                "UPDATE QUELA_PCP__LOTE_ENTRADA_DTBASE SET SEQUENCIAL_PRODUTO = 900000 + (SELECT "
                "IP.SEQUENCIAL_PRODUTO FROM QUELA_PCP__INVENTARIO_CONTAGEM C, "
                "QUELA_PCP__INVENTARIO_PRODUTO IP WHERE C.ID_LOTE_ENTRADA = "
                "QUELA_PCP__LOTE_ENTRADA_DTBASE.ID_LOTE_ENTRADA AND IP.ID_INVENTARIO_PRODUTO = "
                "C.ID_INVENTARIO_PRODUTO) WHERE ID_LOTE_ENTRADA IN (SELECT ID_LOTE_ENTRADA FROM "
                "QUELA_PCP__INVENTARIO_CONTAGEM WHERE ID_INVENTARIO_PRODUTO IN (SELECT * FROM "
                "LINHAS))")};
    };
    struct Case
    {
        const char *name;
        QStringList changes;
        int basis;
    };
    const Case cases[] = {
        {"a line whose boxes are all of another product", wrongLine(1), 4},
        {"a few such lines, valued", wrongLine(4), 0},
        {"a product renamed since its previous balance",
         {QStringLiteral("UPDATE QUELA_VEN__PRODUTO SET DESCRICAO = 'Renomeado ' || DESCRICAO "
                         "WHERE SEQUENCIAL_PRODUTO IN (SELECT SEQUENCIAL_PRODUTO FROM "
                         "QUELA_PCP__INVENTARIO_PRODUTO WHERE ID_INVENTARIO_PRODUTO IN (") +
          lines.arg(2) + QStringLiteral("))")},
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = testsupport::tempDir() + QStringLiteral("/host.db");
        ASSERT_TRUE(QFile::copy(sample, file));
        {
            RawDb raw(file);
            for (const QString &sql : c.changes)
                raw.exec(sql);
        }
        const QStringList faults = compare(file, 1, c.basis, false);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        form.reset();
        connection.reset();
    }
}

// Failing seeds found so far join this list. Before the mends, 3 printed a renamed product in two
// rows; 5, 13 and 34 lost the boxes under rows of one line; 34 cut the weights of the
// spreadsheet to whole numbers; 902166370 failed as well.
const quint64 kFixedSeeds[] = {1, 2, 3, 5, 8, 13, 21, 34, 902166370};

std::vector<quint64> seedsToRun()
{
    bool given = false;
    const quint64 one = qEnvironmentVariable("SUMARIO_DIFF_SEED").toULongLong(&given);
    if (given)
        return {one};
    std::vector<quint64> seeds(std::begin(kFixedSeeds), std::end(kFixedSeeds));
    bool counted = false;
    int extra = qEnvironmentVariableIntValue("SUMARIO_DIFF_INVENTORIES", &counted);
    if (!counted)
        extra = 4;
    for (int i = 0; i < extra; ++i)
        seeds.push_back(QRandomGenerator::global()->generate64() % 1000000000);
    return seeds;
}

TEST_F(DifferentialTest, RandomInventoriesPrintAsWorkedOutFromTheTables)
{
    const QString file = newSchemaFile();
    const std::vector<quint64> seeds = seedsToRun();
    std::vector<int> bases;
    {
        RawDb raw(file);
        raw.exec("BEGIN");
        Generator generator(raw);
        for (size_t i = 0; i < seeds.size(); ++i)
            bases.push_back(generator.write(qint64(i + 1), seeds[i]));
        raw.exec("COMMIT");
    }
    int compared = 0;
    for (size_t i = 0; i < seeds.size(); ++i) {
        // A share of the batch PDFs through ODBC.
        const bool odbc = i % 4 == 3;
        const QStringList faults = compare(file, qint64(i + 1), bases[i], odbc);
        ++compared;
        EXPECT_TRUE(faults.isEmpty())
            << "seed " << seeds[i] << " (SUMARIO_DIFF_SEED=" << seeds[i] << "), basis " << bases[i]
            << (odbc ? ", through ODBC" : "") << ":\n"
            << faults.join(u'\n').toStdString();
    }
    std::printf("compared %d random inventories\n", compared);
}

} // namespace
} // namespace inventoryreport
