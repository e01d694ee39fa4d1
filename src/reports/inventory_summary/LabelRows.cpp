#include "LabelRows.h"

#include "summary/ReportQueries.h"

#include <QScopeGuard>
#include <cmath>

namespace inventory_summary {

namespace {
constexpr int kLine = 0;
constexpr int kProduct = 1;
constexpr int kNumero = 2;
constexpr int kPeso = 3;
} // namespace

LabelRows::LabelRows(db::Query &caixas) : m_caixas(caixas), m_linha(caixas.databaseName()) {}

void LabelRows::readFirstLinesApart(int lines)
{
    m_linesApart = lines;
    // Narrowed from the statement as it stands, so that a changed statement changes both.
    const QStringList narrowed = caixasDaLinhaSql(m_caixas.sql().lines());
    if (m_linha.sql().lines() != narrowed)
        m_linha.sql().setText(narrowed.join(QLatin1Char('\n')));
    // Run once for no line, so that a statement that cannot run fails now, before any page, as
    // the run over the inventory does when it starts before the first page.
    if (lines > 0)
        readApart(0);
}

void LabelRows::setInventory(double idInventario)
{
    m_caixas.close();
    m_caixas.paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(idInventario);
    m_linesApart = 0;
    m_waiting.clear();
    m_current.clear();
    m_currentLine = -1;
    m_currentRows.clear();
    m_row = 0;
}

void LabelRows::open()
{
    if (!m_caixas.active())
        m_caixas.open();
}

QString LabelRows::fieldName(int index) const
{
    return index == 0 ? QStringLiteral("NUMERO_CAIXA") : QStringLiteral("PESO");
}

const QVariant &LabelRows::value(int index) const
{
    const Label &label = m_current.at(m_row);
    return index == 0 ? label.numero : label.peso;
}

void LabelRows::selectGroup(double idInventarioProduto, const std::vector<CountedRow> &rows)
{
    m_row = 0;
    const qint64 line = std::llround(idInventarioProduto);
    if (line == m_currentLine && rows == m_currentRows)
        return; // the same footer laid out again
    m_current.clear();
    m_currentLine = line;
    m_currentRows = rows;
    for (const CountedRow &row : rows) {
        if (row.labels <= 0)
            continue;
        Labels labels = take({line, row.product});
        m_current.insert(m_current.end(), labels.begin(), labels.end());
    }
}

LabelRows::Labels LabelRows::take(const Key &key)
{
    if (!m_waiting.contains(key)) {
        if (m_linesApart > 0 && !m_caixas.active()) {
            --m_linesApart;
            readApart(key.first);
        } else {
            open();
            Labels labels;
            if (findInRun(key, labels))
                return labels;
            // The run ended before the labels: the report is produced again from its first
            // page (the preview prints), so the labels are read again from the first line.
            m_waiting.clear();
            m_caixas.close();
            m_caixas.open();
            findInRun(key, labels);
            return labels;
        }
    }
    Labels labels;
    if (const auto found = m_waiting.find(key); found != m_waiting.end()) {
        labels = std::move(found->second);
        m_waiting.erase(found);
    }
    return labels;
}

bool LabelRows::findInRun(const Key &key, Labels &found)
{
    while (!m_caixas.eof()) {
        Labels labels;
        const Key read = readKey(m_caixas, labels);
        if (read == key) {
            found = std::move(labels);
            return true;
        }
        // A line read on its own comes again here: the same labels, once.
        m_waiting[read] = std::move(labels);
    }
    return false;
}

void LabelRows::readApart(qint64 line)
{
    m_linha.close();
    m_linha.paramByName(QStringLiteral("ID_INVENTARIO_PRODUTO")).setAsFloat(double(line));
    // No statement of ours stays open between footers, whatever happens.
    const auto fecha = qScopeGuard([this] { m_linha.closeCursor(); });
    m_linha.open();
    while (!m_linha.eof()) {
        Labels labels;
        const Key read = readKey(m_linha, labels);
        m_waiting[read] = std::move(labels);
    }
}

LabelRows::Key LabelRows::readKey(db::Query &query, Labels &labels)
{
    db::Field &lineField = query.field(kLine);
    db::Field &productField = query.field(kProduct);
    db::Field &numero = query.field(kNumero);
    db::Field &peso = query.field(kPeso);
    const Key key{lineField.asInteger(), productField.asInteger()};
    do {
        labels.push_back({numero.asVariant(), peso.asVariant()});
        query.next();
    } while (!query.eof() && Key{lineField.asInteger(), productField.asInteger()} == key);
    return key;
}

} // namespace inventory_summary
