#pragma once

#include "LabelRows.h"
#include "report/Pipeline.h"
#include "report/Report.h"
#include "summary/ReportQueries.h"

#include <functional>

namespace report {
class SubReport;
class TextElement;
} // namespace report

namespace inventory_summary {

// The two layouts of the physical inventory summary over the report rows and the label rows:
// ppReport lists quantities and weights (basis "Não Listar"), ppReportValor adds the unit value
// and the value of each quantity. Neither opens its data: the caller opens the report rows, and
// puts the label rows on each product line when asked to.
class InventoryReportLayouts
{
public:
    // What the product footers ask of the report form.
    struct Labels
    {
        std::function<bool()> wanted; // "Exibir detalhes das etiquetas lidas"
        // The label rows of one product group: the labels its rows (of one product line)
        // counted.
        std::function<void(double idInventarioProduto, const std::vector<CountedRow> &rows)> select;
    };

    InventoryReportLayouts(report::DataSource &relatorio, report::DataSource &caixas,
                           Labels labels);
    ~InventoryReportLayouts();
    InventoryReportLayouts(const InventoryReportLayouts &) = delete;
    InventoryReportLayouts &operator=(const InventoryReportLayouts &) = delete;

    report::Pipeline PipelineRelatorio;
    report::Pipeline PipelineCaixas;
    report::Report ppReport;
    report::Report ppReportValor;

    // Elements the band handlers switch.
    report::TextElement *ppLabel7 = nullptr;
    report::TextElement *ppDBText23 = nullptr;
    report::TextElement *ppLabelDataBase = nullptr;
    report::TextElement *ppDBTextDataBase = nullptr;
    report::Band *RodapeProduto = nullptr;
    report::Band *ppGroupFooterBand1 = nullptr;
    report::SubReport *subRelatorioCaixas = nullptr;
    report::SubReport *subRelatorioCaixasValor = nullptr;

    // Band handlers: the stock base date only when the inventory has one; the labels read under
    // each product line only when they are wanted.
    void ppHeaderBand2BeforePrint(report::Band &Sender);
    void ppHeaderBand1BeforePrint(report::Band &Sender);
    void RodapeProdutoBeforePrint(report::Band &Sender);
    void ppGroupFooterBand1BeforePrint(report::Band &Sender);

    // The layout for a price basis: 4 ("Não Listar") lists no values.
    report::Report &layoutFor(PriceBasis basis);

    // A column's caption as the page prints it, its group's heading first ("Saldo Anterior /
    // Valor Total"); the field itself for one the pages do not print as a column.
    static QString columnCaption(const QString &field);

private:
    void showDataBase(report::TextElement *label, report::TextElement *value);
    // The product group's rows, gathered as they print, for its footer's label list.
    void watchProductGroup(report::Report &layout);
    void fillLabels(report::SubReport *labelList);

    Labels m_labels;
    std::vector<CountedRow> m_groupRows;
};

} // namespace inventory_summary
