/*
 * Writes the inventory summary as fixed-width text through a caller-supplied sink.
 * writeSummaryText reads the inventory's heading with one query, closes it, opens the report query
 * and hands that to printSummary, which makes a single forward pass over the rows. One column
 * table drives titles, rows and totals alike, so the three stay aligned. Choosing NaoListar as the
 * price basis drops the value columns from all of them.
 */
#include "InventorySummaryText.h"

#include "db/Query.h"

#include <cmath>
#include <vector>

namespace inventory_summary {

namespace {

// Indexed directly by the PriceBasis value, so the order here must follow that enum and the basis
// must lie between 0 and 4.
const char *const kBases[] = {"Custo Produto", "Custo Médio Ponderado", "Tabela Preço Estoque",
                              "Última Entrada", "Não Listar"};

QString fixed(double v, int decimals)
{
    // The limit is half of the last printed digit: with 3 decimals, -0.0004 is below 0.0005 and
    // prints as "0.000".
    if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals))
        v = 0; // no "-0.000"
    return QString::number(v, 'f', decimals);
}

QString cell(const QString &text, int width, bool right = true)
{
    // Cutting before padding makes the result exactly width characters, so a long text cannot push
    // later columns out of line.
    const QString cut = text.left(width);
    return right ? cut.rightJustified(width) : cut.leftJustified(width);
}

// The columns of a summary line: text, or a number with its decimals, summed into the totals.
struct Column
{
    const char *title;
    const char *field;
    int width;
    int decimals; // -1: text, left-aligned
    bool summed;
    bool value; // shown only when a price basis is chosen
};

// Text columns must stay ahead of the numeric ones, because the totals line puts one joined cell
// under them. The unit value is not summed, since adding up prices of different products means
// nothing.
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
void printSummary(db::Query &report, bool values, const TextSink &writeOut)
{
    std::vector<const Column *> columns;
    for (const Column &c : kColumns) {
        if (values || !c.value)
            columns.push_back(&c);
    }
    // Looked up once and kept parallel to columns; each field gives the value of the row the query
    // currently stands on.
    std::vector<db::Field *> fields;
    for (const Column *c : columns)
        fields.push_back(&report.fieldByName(QString::fromLatin1(c->field)));

    QString titles;
    for (const Column *c : columns)
        titles += cell(QString::fromUtf8(c->title), c->width, c->decimals >= 0);
    // The widths add up to 105 characters without values and 158 with them.
    const QString rule = QString(titles.size(), u'-') + u'\n';
    writeOut(titles + u'\n' + rule);

    std::vector<double> totals(columns.size());
    int lines = 0;
    // Starts at the row the open query stands on. With no rows, the titles are still followed by a
    // totals line of 0 linhas.
    for (; !report.eof(); report.next(), ++lines) {
        QString line;
        for (size_t i = 0; i < columns.size(); ++i) {
            const Column &c = *columns[i];
            if (c.decimals < 0) {
                // One character of the width is kept for a space, so a full description (35 of 36)
                // does not touch the next number.
                line += cell(fields[i]->asString(), c.width - 1, false) + u' ';
                continue;
            }
            const double v = fields[i]->asFloat();
            // Sums the unrounded value: two rows of 0.0004 kg each print 0.000, yet total 0.001.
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

} // namespace

// Returns false, with nothing written, when the heading query finds no row for the inventory.
bool writeSummaryText(const QString &databaseName, qint64 inventory, PriceBasis basis, qint64 table,
                      const TextSink &writeOut)
{
    db::Query header(databaseName);
    header.sql().setText(QStringLiteral(
        "select i.id_inventario, i.data, a.codigo_almoxarifado || ' - ' || a.nome almoxarifado,\n"
        "       decode(i.situacao,0,'Pendente',1,'Iniciado',2,'Finalizado') descricao_situacao\n"
        "  from quela_pcp.inventario i, quela_mat.almoxarifado a\n"
        " where i.codigo_almoxarifado = a.codigo_almoxarifado\n"
        "   and i.id_inventario = :id_inventario"));
    header.paramByName(QStringLiteral("id_inventario")).setAsFloat(double(inventory));
    header.open();
    if (header.isEmpty())
        return false;

    // Built while the header query is still open, as its fields are read here. The single arg call
    // fills all places in one pass, so a "%1" inside a warehouse name stays as it is.
    const QString title =
        QStringLiteral("Sumário de Inventário %1 - %2 - %3 - %4\nValor unitário: %5\n\n")
            .arg(header.fieldByName(QStringLiteral("ID_INVENTARIO")).asString(),
                 header.fieldByName(QStringLiteral("DATA")).asString(),
                 header.fieldByName(QStringLiteral("ALMOXARIFADO")).asString(),
                 header.fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString(),
                 QString::fromUtf8(kBases[basis]));
    // A read still open would keep the stock preparation from waiting for another writer.
    header.close();

    // As the report form does: prepare the stock, then run the report query.
    db::Query report(databaseName);
    for (const QString &line : kRelatorioSql)
        report.sql().add(line);
    abreRelatorio(report, double(inventory), basis, double(table));

    // Written only after the report query is open, so an error thrown before this point leaves the
    // output untouched.
    writeOut(title);
    printSummary(report, basis != NaoListar, writeOut);
    return true;
}

} // namespace inventory_summary
