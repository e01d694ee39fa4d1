#pragma once

#include "db/Query.h"
#include "report/Pipeline.h"

#include <QVariant>
#include <map>
#include <vector>

namespace inventory_summary {

// A row of the report that counted labels: the product of those labels, and how many the report
// counted. A product line counts the labels of each product apart (a box read under the wrong
// line), so one line can have several such rows.
struct CountedRow
{
    qint64 product = 0; // SEQUENCIAL_PRODUTO
    qint64 labels = 0;  // CONTAGEM_UN
    bool operator==(const CountedRow &) const = default;
};

// The labels read under one product group at a time, the rows of the label list under it, taken
// from a single run of the label statement (kCaixasSql) over the whole inventory. A group (the
// consecutive rows of one product line) lists the labels its own rows counted, each once: a
// line whose rows sort apart lists under each group the labels of that group's rows.
//
// The statement returns the labels in the report's order, product line after product line and
// within a line product by product, so each group finds its labels next in the run: the
// statements of a report do not grow with its product lines, and the first page needs only the
// first lines' labels. Labels that come early (rows of one description in another order) wait in
// memory until their group asks for them, so memory holds a few lines whatever the size of the
// inventory.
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
    // The labels one product group counted become the rows: those of each of its rows, in the
    // rows' order. A group that counted none never waits for the database.
    void selectGroup(double idInventarioProduto, const std::vector<CountedRow> &rows);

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
    using Key = std::pair<qint64, qint64>; // product line, product

    // Reads the labels of the product line and product the query stands on; returns which.
    static Key readKey(db::Query &query, Labels &labels);
    // The labels of one line and product, from wherever they are.
    Labels take(const Key &key);
    // Reads the whole line on its own into the waiting labels (line 0: only runs the statement).
    void readApart(qint64 line);
    // Reads on until the key's labels come; false when the run ends first.
    bool findInRun(const Key &key, Labels &found);

    db::Query &m_caixas;
    db::Query m_linha; // the statement narrowed to one line
    int m_linesApart = 0;
    std::map<Key, Labels> m_waiting;
    Labels m_current;
    qint64 m_currentLine = -1;
    std::vector<CountedRow> m_currentRows;
    size_t m_row = 0;
};

} // namespace inventory_summary
