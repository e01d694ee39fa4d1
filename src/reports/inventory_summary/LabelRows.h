#pragma once

#include "db/Query.h"
#include "report/Pipeline.h"

#include <QVariant>
#include <unordered_map>
#include <vector>

namespace inventory_summary {

// The labels read of one product line at a time, the rows of the label list under each product,
// taken from a single run of the label statement (kCaixasSql) over the whole inventory. That
// statement returns the labels in the report's order, product line after product line, so each
// product footer finds its labels next in the run: the statements of a report do not grow with
// its product lines, and the first page needs only the first lines' labels. A line whose labels
// come early (lines of one description in another order) waits in memory until its footer asks
// for it, so memory holds a few lines whatever the size of the inventory.
//
// The run sorts the whole inventory's labels before its first row comes. The preview need not
// wait for that: its first lines may be read each on its own, with the statement narrowed to the
// line, and the run starts at the first line after them.
class LabelRows : public report::DataSource
{
public:
    explicit LabelRows(db::Query &caixas);

    // A new report: the inventory whose labels are read; forgets what was read, runs nothing.
    void setInventory(double idInventario);
    // Runs the statement unless it already runs, so that its errors come before any page.
    void open();
    // The next `lines` product lines with labels are read each on its own, unless the run has
    // started; the lines after them come from the run. setInventory() ends this. The narrowed
    // statement runs once at once, for no line, so that its errors come before any page.
    void readFirstLinesApart(int lines);
    // The labels of one product line become the rows. labelCount is the report's count of the
    // labels read on that line: a line with none never waits for the database.
    void selectLine(double idInventarioProduto, qint64 labelCount);

    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= m_current.size(); }
    int fieldCount() const override { return 2; }
    QString fieldName(int index) const override;
    const QVariant &value(int index) const override;

private:
    struct Label
    {
        QVariant numero;
        QVariant peso;
    };
    using Labels = std::vector<Label>;

    // Reads the labels of the product line the query stands on, and returns that line's key.
    static qint64 readLine(db::Query &query, Labels &labels);
    void readApart(qint64 line, Labels *labels);
    // Reads on until the line's labels come; false when the run ends first.
    bool findInRun(qint64 line);

    db::Query &m_caixas;
    db::Query m_linha; // the statement narrowed to one line
    int m_linesApart = 0;
    std::unordered_map<qint64, Labels> m_waiting;
    Labels m_current;
    qint64 m_currentLine = -1;
    size_t m_row = 0;
};

} // namespace inventory_summary
