#include "InventorySummaryText.h"

#include "base/DecimalSum.h"
#include "base/FormatSettings.h"
#include "db/Query.h"
#include "report/DisplayFormat.h"

#include <algorithm>
#include <vector>

namespace inventory_summary {

namespace {

const char *const kBases[] = {"Custo Produto", "Custo Médio Ponderado", "Tabela Preço Estoque",
                              "Última Entrada", "Não Listar"};

// Rounded as the report rounds, half away from zero on the value's shortest text (2.0005 is
// 2.001, though its nearest double lies below the half), so that both give the same figure.
QString fixed(double v, int decimals)
{
    const QString pattern =
        decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0");
    QString text = report::DisplayFormat(pattern).formatNumber(v);
    text.replace(base::formatSettings().decimalSeparator, u'.');
    if (text.startsWith(u'-') &&
        !std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; }))
        text.remove(0, 1); // no "-0.000"
    return text;
}

// A text from the database as it may go to a terminal: a control character (a line break, an
// escape sequence's start) is written as \n, \t, \r or \xHH, so it neither breaks the line
// nor reaches the terminal as a command.
QString printable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control)
            out += c;
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\t')
            out += QLatin1String("\\t");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    }
    return out;
}

// Never cut, and a blank before every right-aligned column: a column too narrow for its value
// moves the rest of the line rather than run into its neighbour or lose a digit.
QString cell(const QString &text, int width, bool right = true)
{
    return right ? u' ' + text.rightJustified(width - 1) : text.leftJustified(width);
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
    std::vector<db::Field *> fields;
    for (const Column *c : columns)
        fields.push_back(&report.fieldByName(QString::fromLatin1(c->field)));

    QString titles;
    for (const Column *c : columns)
        titles += cell(QString::fromUtf8(c->title), c->width, c->decimals >= 0);
    const QString rule = QString(titles.size(), u'-') + u'\n';
    writeOut(titles + u'\n' + rule);

    std::vector<base::DecimalSum> totals(columns.size()); // as the database adds its numbers
    int lines = 0;
    for (; !report.eof(); report.next(), ++lines) {
        QString line;
        for (size_t i = 0; i < columns.size(); ++i) {
            const Column &c = *columns[i];
            if (c.decimals < 0) {
                line += cell(printable(fields[i]->asString()), c.width - 1, false) + u' ';
                continue;
            }
            const double v = fields[i]->asFloat();
            totals[i].add(v);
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
            sums += cell(c.summed ? fixed(totals[i].value(), c.decimals) : QString(), c.width);
    }
    writeOut(rule + cell(QStringLiteral("Total: %1 linhas").arg(lines), textWidth, false) + sums +
             u'\n');
}

} // namespace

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

    const QString title =
        QStringLiteral("Sumário de Inventário %1 - %2 - %3 - %4\nValor unitário: %5\n\n")
            .arg(header.fieldByName(QStringLiteral("ID_INVENTARIO")).asString(),
                 header.fieldByName(QStringLiteral("DATA")).asString(),
                 printable(header.fieldByName(QStringLiteral("ALMOXARIFADO")).asString()),
                 header.fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString(),
                 QString::fromUtf8(kBases[basis]));
    // A read still open would keep the stock preparation from waiting for another writer.
    header.close();

    // As the report form does: prepare the stock, then run the report query.
    db::Query report(databaseName);
    for (const QString &line : kRelatorioSql)
        report.sql().add(line);
    abreRelatorio(report, double(inventory), basis, double(table));

    writeOut(title);
    printSummary(report, basis != NaoListar, writeOut);
    return true;
}

} // namespace inventory_summary
