/*
 * Builds the two landscape layouts of the inventory summary, one without and one with values, over
 * the same pair of pipelines. The tables of column groups and columns drive the page header, the
 * detail, the totals and the captions, so a column is described in one place. While printing, the
 * group header empties m_groupRows, the detail rows fill it, and the group footer passes it on to
 * select the labels for the nested list. The band handlers also hide the base date when the data
 * has none.
 */
#include "InventoryReportLayouts.h"

#include "forms/Dialogs.h"
#include "report/Devices.h"
#include "report/SubReport.h"

#include <QPrintDialog>
#include <QPrinter>
#include <cmath>
#include <span>
#include <tuple>

namespace inventory_summary {

namespace {

using report::Align;
using report::Band;
using report::Font;
using report::LineElement;
using report::TextElement;

// Heights of a text box for each font size used, as the designer sizes them.
double textHeight(double points)
{
    // Sizes between the steps take the next larger box: 7 points give 3.0 mm, 8 give 3.4, 9 give
    // 3.8, and the 14 points of the title give 5.8.
    return points <= 7 ? 3.0 : points <= 8 ? 3.4 : points <= 9 ? 3.8 : 5.8;
}

const Font kItalic8{QStringLiteral("Arial"), 8, Font::Italic};
const Font kBold8{QStringLiteral("Arial"), 8, Font::Bold};
const Font kRegular8{QStringLiteral("Arial"), 8};
const Font kBold7{QStringLiteral("Arial"), 7, Font::Bold};
const Font kRegular7{QStringLiteral("Arial"), 7};
const Font kRegular9{QStringLiteral("Arial"), 9};
const Font kTitle{QStringLiteral("Arial"), 14, Font::Bold};

// The column tables refer to these strings instead of copying them, so a change here reaches each
// column that names the format, in the detail and in the totals.
const QString kWhole = QStringLiteral("#,0;-#,0");
const QString kTwoPlaces = QStringLiteral("#,0.00;-#,0.00");
const QString kThreePlaces = QStringLiteral("#,0.000;-#,0.000");

constexpr double kHeaderLinePt = 0.75;
constexpr double kThinLinePt = 0.25;

// A column group of the page header: a frame with its heading centred at the top.
struct ColumnGroup
{
    const char *heading;
    double left;
    double right;
};

// A numeric column: heading over the detail value, and its total in the summary (none when
// totalRight is 0). A detail value that grows leftwards ends at detailRight whatever its width.
struct Column
{
    const char *heading;
    const char *field;
    // A reference, so it has to be bound to a string that lives as long as the table, like the
    // format constants above.
    const QString &format;
    double detailLeft;
    double detailRight;
    double totalLeft;
    double totalRight;
    bool growsLeftwards = false;
};

// Neighbouring frames overlap a little: the first ends at 183.4 mm and the second starts at 183.1.
// columnCaption() relies on these edges to tell which group a column belongs to, so a column has
// to lie wholly inside its frame.
const ColumnGroup kGroups[] = {
    {"Saldo Anterior", 132.6, 183.4},
    {"Etiquetas Lidas", 183.1, 233.9},
    {"Variação", 233.6, 284.4},
};

// An entry gives the heading in the page header, the value in the detail, the total in the summary
// and the text of columnCaption(). Positions are in millimetres from the left margin, and the last
// column alone grows leftwards.
const Column kColumns[] = {
    {"Qtde", "SALDO_ANTERIOR_UN", kWhole, 139.4, 152.1, 136.8, 152.1},
    {"Peso", "SALDO_ANTERIOR_KG", kTwoPlaces, 154.0, 178.3, 153.5, 178.3},
    {"Qtde", "CONTAGEM_UN", kWhole, 191.8, 202.4, 192.6, 202.4},
    {"Peso", "CONTAGEM_KG", kTwoPlaces, 207.4, 229.1, 206.6, 229.1},
    {"Qtde", "DIVERGENCIA_UN", kWhole, 241.3, 254.5, 242.9, 254.5},
    {"Peso", "DIVERGENCIA_KG", kTwoPlaces, 256.0, 280.2, 256.0, 280.2, true},
};

const ColumnGroup kValueGroups[] = {
    {"Saldo Anterior", 113.5, 170.9},
    {"Etiquetas Lidas", 170.6, 228.0},
    {"Variação", 227.8, 284.4},
};

// VALOR_UNITARIO stands left of the first frame, which starts at 113.5, so it belongs to no group;
// its zero total positions keep it out of the summary, since adding up unit prices means nothing.
const Column kValueColumns[] = {
    {"Valor Un.", "VALOR_UNITARIO", kTwoPlaces, 97.1, 111.9, 0, 0},
    {"Qtde", "SALDO_ANTERIOR_UN", kWhole, 115.4, 125.7, 115.4, 125.7},
    {"Peso", "SALDO_ANTERIOR_KG", kThreePlaces, 129.4, 148.2, 129.4, 148.2},
    {"Valor Total", "VALOR_TOTAL_ANTERIOR", kTwoPlaces, 150.0, 168.8, 150.0, 168.8},
    {"Qtde", "CONTAGEM_UN", kWhole, 173.3, 183.6, 174.1, 184.4},
    {"Peso", "CONTAGEM_KG", kThreePlaces, 187.0, 205.8, 186.2, 205.0},
    {"Valor Total", "VALOR_TOTAL_OONTAGEM", kTwoPlaces, 207.7, 226.5, 207.7, 226.5},
    {"Qtde", "DIVERGENCIA_UN", kWhole, 230.7, 241.0, 230.7, 241.0},
    {"Peso", "DIVERGENCIA_KG", kThreePlaces, 243.9, 262.7, 243.9, 262.7},
    {"Valor Total", "VALOR_TOTAL_DIVERGENCIA", kTwoPlaces, 264.1, 282.3, 264.1, 282.3},
};

// Label list cells, from the left margin (the paper's 6.350, 39.246, ... mm).
const std::vector<double> kLabelColumns{0, 32.896, 65.791, 98.687, 131.582, 164.478};
// The distance between the left positions above, and so the width of a cell: the sixth starts at
// 164.478 and ends at 197.374 mm.
constexpr double kLabelColumnWidth = 32.896;

// Builds a box from its two edges and a font size instead of a width and height: span(14.3, 93.4,
// 0.8, 7) is 79.1 mm wide and 3.0 mm high.
QRectF span(double left, double right, double top, double points)
{
    return QRectF(left, top, right - left, textHeight(points));
}

void addRule(Band &band, double y, double width, double points)
{
    // The rule is the top edge of a low box, so y is the height at which the line is drawn; the
    // 0.3 mm below it stay empty.
    band.addLine(QRectF(0, y, width, 0.3), LineElement::Edge::Top, points);
}

// A caption right-aligned against the value that starts at valueLeft, and the value fitted to
// its text; neither is ever cut.
std::pair<TextElement *, TextElement *> addCaptionedField(Band &band, const QString &caption,
                                                          const QString &field,
                                                          const QString &format, double valueLeft,
                                                          double y)
{
    // The box ends 0.3 mm before the value: for valueLeft 18.3 it runs from -2.0 to 18.0. As the
    // text is right-aligned and grows leftwards, a long caption moves away from the value and not
    // over it.
    TextElement &label =
        band.addLabel(caption, QRectF(valueLeft - 20.3, y, 20, 3.4), kItalic8, Align::Right);
    label.setAutoSize(true);
    label.setGrowsLeftwards(true);
    TextElement &value =
        band.addField(field, QRectF(valueLeft, y, 30, 3.4), kItalic8, Align::Left, format);
    value.setAutoSize(true);
    return {&label, &value};
}

// Page and output settings shared by both layouts.
void setUpPage(report::Report &layout, report::Pipeline &rows)
{
    // The paper is given upright and turned by the orientation on the next line. These settings
    // have to be made before the bands are built, because the band functions read printableWidth()
    // for their rules.
    layout.setPaperSize(QSizeF(210.079, 296.863));
    layout.setOrientation(report::Orientation::Landscape);
    layout.setMargins({6.35, 8.89, 6.35, 6.35});
    // Starts from default printer settings, so that only the job name set next differs from them.
    layout.printerSettings() = report::PrinterSettings{};
    layout.printerSettings().jobName = QStringLiteral("Report");
    layout.setAllowPrintToFile(true);
    layout.setDefaultFileName(QStringLiteral("($MyDocuments)\\Report.pdf"));
    layout.setNoDataBehaviour(report::NoDataBehaviour::BlankPage);
    layout.setPipeline(&rows);
}

// The page header; returns the "Data Base:" caption and value the band handler switches.
std::pair<TextElement *, TextElement *> buildPageHeader(report::Report &layout,
                                                        std::span<const ColumnGroup> groups,
                                                        std::span<const Column> columns)
{
    const double width = layout.printableWidth();
    Band &band = layout.pageHeader();
    band.setHeight(44.715);
    band.addLabel(QStringLiteral("Sumário de Inventário"), span(150, 283.1, 3.7, 14), kTitle,
                  Align::Right);
    addRule(band, 10.6, width, kHeaderLinePt);

    // The left edges of the values in the two captioned columns of the header; the captions end
    // just before them.
    constexpr double left = 18.3;
    constexpr double right = 255.1;
    addCaptionedField(band, QStringLiteral("Inventário:"), QStringLiteral("ID_INVENTARIO"), {},
                      left, 12.2);
    TextElement &dataLabel =
        band.addLabel(QStringLiteral("Data:"), QRectF(47.9, 12.2, 8, 3.4), kItalic8);
    dataLabel.setAutoSize(true);
    band.addField(QStringLiteral("DATA"), QRectF(56.2, 12.2, 20, 3.4), kItalic8, Align::Left,
                  QStringLiteral("dd/mm/yyyy"))
        .setAutoSize(true);
    addCaptionedField(band, QStringLiteral("Data Início Contagem:"),
                      QStringLiteral("DATA_INICIO_CONTAGEM"), QStringLiteral("dd/mm/yyyy hh:mm"),
                      right, 12.2);
    addCaptionedField(band, QStringLiteral("Situação:"), QStringLiteral("DESCRICAO_SITUACAO"), {},
                      left, 16);
    addCaptionedField(band, QStringLiteral("Data Fim Contagem:"),
                      QStringLiteral("DATA_FIM_CONTAGEM"), QStringLiteral("dd/mm/yyyy hh:mm"),
                      right, 16);
    addCaptionedField(band, QStringLiteral("Almoxarifado:"), QStringLiteral("ALMOXARIFADO"), {},
                      left, 20.1);
    // Kept and returned so that showDataBase() can switch the caption and the value together on
    // each page.
    const auto dataBase =
        addCaptionedField(band, QStringLiteral("Data Base:"), QStringLiteral("DATA_BASE_ESTOQUE"),
                          QStringLiteral("dd/mm/yyyy"), left, 30.7);

    for (const ColumnGroup &group : groups) {
        // The frames run from 31.5 to 44.7 mm, just inside the band's height of 44.715. They
        // enclose the group heading, the rule at 39.7 and the column headings under it.
        band.addRect(QRectF(group.left, 31.5, group.right - group.left, 44.7 - 31.5), kThinLinePt);
        band.addLabel(QString::fromUtf8(group.heading), span(group.left, group.right, 34.4, 8),
                      kBold8, Align::Center);
    }
    addRule(band, 39.7, width, kThinLinePt);
    band.addLabel(QStringLiteral("Produto"), span(3.1, 13.0, 40.5, 8), kRegular8, Align::Right);
    band.addLabel(QStringLiteral("Descrição"), span(14.3, 93.4, 40.5, 8), kRegular8);
    for (const Column &column : columns) {
        // The heading takes the edges of the detail value, so both line up on the right. Moving a
        // column in its table moves the two together.
        band.addLabel(QString::fromUtf8(column.heading),
                      span(column.detailLeft, column.detailRight, 40.5, 8), kRegular8,
                      Align::Right);
    }
    addRule(band, 44.5, width, kThinLinePt);
    return dataBase;
}

void buildDetail(report::Report &layout, std::span<const Column> columns)
{
    // Each data row prints one band of this kind. The product code and description are fixed here,
    // at the same edges as their headings in the page header; the numeric columns come from the
    // table.
    Band &band = layout.detail();
    band.setHeight(4.498);
    band.addField(QStringLiteral("CODIGO_PRODUTO"), span(0, 13.0, 0.8, 7), kBold7, Align::Right);
    band.addField(QStringLiteral("DESCRICAO"), span(14.3, 93.4, 0.8, 7), kBold7);
    for (const Column &column : columns) {
        TextElement &value = band.addField(QString::fromLatin1(column.field),
                                           span(column.detailLeft, column.detailRight, 0.8, 7),
                                           kRegular7, Align::Right, column.format);
        // The text is right-aligned, so with both settings a wide number extends to the left and
        // its last digit stays at detailRight.
        if (column.growsLeftwards) {
            value.setAutoSize(true);
            value.setGrowsLeftwards(true);
        }
    }
}

// Totals over every row of the report, never reset.
void buildSummary(report::Report &layout, std::span<const Column> columns)
{
    const double width = layout.printableWidth();
    Band &band = layout.summary();
    band.setHeight(7.144);
    addRule(band, 0, width, kThinLinePt);
    for (const Column &column : columns) {
        // A column without a total has 0 here, as "Valor Un." does in the value layout.
        if (column.totalRight <= 0)
            continue;
        // The total adds up the same field that the detail prints and uses the same format, so the
        // decimals match those of the column above it.
        TextElement &total = band.addSum(QString::fromLatin1(column.field),
                                         span(column.totalLeft, column.totalRight, 1.3, 8), kBold8,
                                         Align::Right, column.format);
        if (column.growsLeftwards) {
            total.setAutoSize(true);
            total.setGrowsLeftwards(true);
        }
    }
    addRule(band, 5.6, width, kThinLinePt);
}

void buildPageFooter(report::Report &layout)
{
    Band &band = layout.pageFooter();
    band.setHeight(5.027);
    addRule(band, 0, layout.printableWidth(), kThinLinePt);
    const double y = 0.5;
    band.addLabel(QStringLiteral("MORVELIX Software"), QRectF(0, y, 40, 3.8), kRegular9)
        .setAutoSize(true);
    TextElement &user =
        band.addLabel(QStringLiteral("Usuário:"), span(68.1, 88.1, y, 9), kRegular9, Align::Right);
    // The caption ends at 88.1 mm and the user's name starts at 88.4, so the caption has to grow
    // away from it.
    user.setAutoSize(true);
    user.setGrowsLeftwards(true);
    band.addField(QStringLiteral("USUARIO"), QRectF(88.4, y, 30, 3.8), kRegular9).setAutoSize(true);
    band.addLabel(QStringLiteral("Emissão:"), QRectF(224.1, y, 15, 3.8), kRegular9)
        .setAutoSize(true);
    band.addSystemVariable(TextElement::Source::PrintDate, QRectF(239.4, y, 22, 3.8), kRegular9)
        .setAutoSize(true);
    band.addLabel(QStringLiteral("Página:"), QRectF(264.6, y, 12, 3.8), kRegular9)
        .setAutoSize(true);
    band.addSystemVariable(TextElement::Source::PageNumber, span(272.6, 282.6, y, 9), kRegular9,
                           Align::Right);
}

// The product group: no header, a footer holding only the list of labels read.
report::SubReport &buildProductGroup(report::Report &layout, report::Pipeline &labels,
                                     bool keepTogether)
{
    const double width = layout.printableWidth();
    // The group is keyed on this field, so the rows of one inventory line have to follow each
    // other in the data; otherwise their labels would be split over several footers.
    report::Group &group = layout.addGroup(QStringLiteral("ID_INVENTARIO_PRODUTO"));
    group.setKeepTogether(keepTogether);
    // The header takes no room on the page but is still needed: watchProductGroup() hangs on it
    // the step that empties the collected rows when a group starts.
    group.header().setHeight(0);
    Band &footer = group.footer();
    footer.setHeight(3.969);

    // The list reads its own pipeline and grows the footer as it needs. When that pipeline has no
    // rows, render() returns 0 before the title, so the two rules around the list are left out as
    // well.
    report::SubReport &list = footer.addSubReport(&labels, 0.3);
    list.setColumns(kLabelColumns, kLabelColumnWidth);
    list.title().setHeight(0.529);
    addRule(list.title(), 0, width, kThinLinePt);
    Band &cell = list.detail();
    cell.setHeight(3.704);
    // The box number ends at 20.1 mm and the weight runs from 20.6 to 31.8, which leaves about 1
    // mm before the dividing line at 32.896.
    cell.addField(QStringLiteral("NUMERO_CAIXA"), QRectF(0.5, 0, 19.6, 3.704), kRegular7);
    cell.addField(QStringLiteral("PESO"), QRectF(20.6, 0, 11.2, 3.704), kRegular7, Align::Right,
                  QStringLiteral("#,0.00"));
    // The line on the right edge separates this cell from its neighbour. It is part of the cell,
    // so the unused places of a last, partly filled line have none.
    cell.addLine(QRectF(0, 0, kLabelColumnWidth, 3.704), LineElement::Edge::Right, kThinLinePt);
    list.summary().setHeight(2.646);
    addRule(list.summary(), 0, width, kThinLinePt);
    return list;
}

// The engine's print dialog, through the plug-in's dialog seam.
bool printDialog(QPrinter &printer, report::Report &layout)
{
    QPrintDialog dialog(&printer);
    // The dialog takes its starting values from the layout before it is shown. Only an accepted
    // dialog returns true; closing it in another way counts as a refusal.
    report::setUpPrintDialog(dialog, layout);
    return forms::execDialog(dialog) == QDialog::Accepted;
}

} // namespace

QString InventoryReportLayouts::columnCaption(const QString &field)
{
    // Finds the field in one pair of tables and puts the heading of the enclosing group before its
    // own. In the value tables SALDO_ANTERIOR_UN lies at 115.4 to 125.7, inside 113.5 to 170.9,
    // and gives "Saldo Anterior / Qtde"; VALOR_UNITARIO is in no group and gives "Valor Un.". An
    // unknown field gives an empty text.
    const auto captionIn = [&field](std::span<const Column> columns,
                                    std::span<const ColumnGroup> groups) -> QString {
        for (const Column &column : columns) {
            if (field != QLatin1String(column.field))
                continue;
            QString caption = QString::fromUtf8(column.heading);
            for (const ColumnGroup &group : groups) {
                if (column.detailLeft >= group.left && column.detailRight <= group.right)
                    caption = QString::fromUtf8(group.heading) + QStringLiteral(" / ") + caption;
            }
            return caption;
        }
        return {};
    };
    QString caption = captionIn(kValueColumns, kValueGroups);
    if (caption.isEmpty())
        caption = captionIn(kColumns, kGroups);
    // A field found in neither table, such as DESCRICAO, serves as its own caption.
    return caption.isEmpty() ? field : caption;
}

// Both layouts are built at once, and layoutFor() later only chooses between them. The band
// handlers capture `this`, so the object has to stay at its address for as long as the reports may
// print.
InventoryReportLayouts::InventoryReportLayouts(report::DataSource &relatorio,
                                               report::DataSource &caixas, Labels labels)
    : PipelineRelatorio(&relatorio, QStringLiteral("PipelineRelatorio")),
      PipelineCaixas(&caixas, QStringLiteral("PipelineCaixas")), m_labels(std::move(labels))
{
    // A static local runs its initialiser once per process, so the dialog function is installed
    // with the first object and later ones leave it alone.
    static const bool seamInstalled = [] {
        report::setPrintDialogFunction(printDialog);
        return true;
    }();
    Q_UNUSED(seamInstalled);

    ppReport.setObjectName(QStringLiteral("ppReport"));
    setUpPage(ppReport, PipelineRelatorio);
    std::tie(ppLabel7, ppDBText23) = buildPageHeader(ppReport, kGroups, kColumns);
    ppReport.pageHeader().setName(QStringLiteral("ppHeaderBand2"));
    ppReport.pageHeader().beforePrint = [this](Band &band) { ppHeaderBand2BeforePrint(band); };
    buildDetail(ppReport, kColumns);
    // This layout asks for product groups to be kept together; the value layout below passes
    // false.
    subRelatorioCaixas = &buildProductGroup(ppReport, PipelineCaixas, true);
    // Has to follow buildProductGroup(): it uses the first group of the layout, which does not
    // exist before that call. The same holds for the footer taken on the next line.
    watchProductGroup(ppReport);
    RodapeProduto = &ppReport.groups().front()->footer();
    RodapeProduto->setName(QStringLiteral("RodapeProduto"));
    RodapeProduto->beforePrint = [this](Band &band) { RodapeProdutoBeforePrint(band); };
    buildSummary(ppReport, kColumns);
    buildPageFooter(ppReport);

    ppReportValor.setObjectName(QStringLiteral("ppReportValor"));
    setUpPage(ppReportValor, PipelineRelatorio);
    std::tie(ppLabelDataBase, ppDBTextDataBase) =
        buildPageHeader(ppReportValor, kValueGroups, kValueColumns);
    ppReportValor.pageHeader().setName(QStringLiteral("ppHeaderBand1"));
    ppReportValor.pageHeader().beforePrint = [this](Band &band) { ppHeaderBand1BeforePrint(band); };
    buildDetail(ppReportValor, kValueColumns);
    subRelatorioCaixasValor = &buildProductGroup(ppReportValor, PipelineCaixas, false);
    watchProductGroup(ppReportValor);
    ppGroupFooterBand1 = &ppReportValor.groups().front()->footer();
    ppGroupFooterBand1->setName(QStringLiteral("ppGroupFooterBand1"));
    ppGroupFooterBand1->beforePrint = [this](Band &band) { ppGroupFooterBand1BeforePrint(band); };
    buildSummary(ppReportValor, kValueColumns);
    buildPageFooter(ppReportValor);

    ppLabel7->setName(QStringLiteral("ppLabel7"));
    ppDBText23->setName(QStringLiteral("ppDBText23"));
    ppLabelDataBase->setName(QStringLiteral("ppLabelDataBase"));
    ppDBTextDataBase->setName(QStringLiteral("ppDBTextDataBase"));
    subRelatorioCaixas->setName(QStringLiteral("subRelatorioCaixas"));
    subRelatorioCaixasValor->setName(QStringLiteral("subRelatorioCaixasValor"));
}

InventoryReportLayouts::~InventoryReportLayouts() = default;

report::Report &InventoryReportLayouts::layoutFor(PriceBasis basis)
{
    // Only NaoListar prints without values; each other basis takes the layout with unit price and
    // totals.
    return basis == NaoListar ? ppReport : ppReportValor;
}

void InventoryReportLayouts::showDataBase(TextElement *label, TextElement *value)
{
    // A missing field gives a negative index and then a null value, which is treated like a null
    // or empty date: caption and value are both hidden. Visibility is set in both directions, so a
    // date hidden on one page can show again on the next.
    const int field = PipelineRelatorio.fieldIndex(QStringLiteral("DATA_BASE_ESTOQUE"));
    const QVariant dataBase = field < 0 ? QVariant() : PipelineRelatorio.value(field);
    const bool shown = !dataBase.isNull() && !dataBase.toString().isEmpty();
    label->setVisible(shown);
    value->setVisible(shown);
}

void InventoryReportLayouts::watchProductGroup(report::Report &layout)
{
    // Empties the list at the start of a group, so that the footer sees only the rows of its own
    // product line. The detail handler below fills it between the two.
    layout.groups().front()->header().beforePrint = [this](Band &) { m_groupRows.clear(); };
    layout.detail().beforePrint = [this](Band &) {
        // A callback that was not set counts as labels not wanted, and nothing is collected.
        if (!m_labels.wanted || !m_labels.wanted())
            return;
        // The pipeline, not the dataset under it: the dataset may stand on the next row.
        const auto number = [this](const QString &field) {
            // The value passes through a double, so it is rounded and not cut: 41.9999999 becomes
            // 42. A null field converts to 0.
            return std::llround(PipelineRelatorio.value(field).toDouble());
        };
        const qint64 count = number(QStringLiteral("CONTAGEM_UN"));
        // A row with nothing counted has no labels to list, so only positive counts are handed to
        // the selection.
        if (count > 0)
            m_groupRows.push_back({number(QStringLiteral("SEQUENCIAL_PRODUTO")), count});
    };
}

void InventoryReportLayouts::fillLabels(report::SubReport *labelList)
{
    const bool wanted = m_labels.wanted && m_labels.wanted();
    // Set for each group and not only when hiding, so the list comes back when the same layout is
    // printed again with labels wanted.
    labelList->setVisible(wanted);
    if (!wanted)
        return;
    // The footer closes the group on its last row, which names the line.
    const double line = PipelineRelatorio.value(QStringLiteral("ID_INVENTARIO_PRODUTO")).toDouble();
    // The selection has to be made in the footer's handler, before the list inside it is rendered:
    // SubReport::render() goes to the first row of PipelineCaixas and prints whatever it holds by
    // then.
    if (m_labels.select)
        m_labels.select(line, m_groupRows);
}

// Serves the page header of ppReport. The numbers in the band names do not follow the order of the
// layouts: band 2 is in the layout without values and band 1 in the one with them.
void InventoryReportLayouts::ppHeaderBand2BeforePrint(report::Band &)
{
    showDataBase(ppLabel7, ppDBText23);
}

void InventoryReportLayouts::ppHeaderBand1BeforePrint(report::Band &)
{
    showDataBase(ppLabelDataBase, ppDBTextDataBase);
}

void InventoryReportLayouts::RodapeProdutoBeforePrint(report::Band &)
{
    fillLabels(subRelatorioCaixas);
}

// The value layout's counterpart of RodapeProdutoBeforePrint(). Each layout has a list of its own,
// but both print from PipelineCaixas and share m_groupRows, so the two reports cannot be produced
// at the same time.
void InventoryReportLayouts::ppGroupFooterBand1BeforePrint(report::Band &)
{
    fillLabels(subRelatorioCaixasValor);
}

} // namespace inventory_summary
