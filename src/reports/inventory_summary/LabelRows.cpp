#include "LabelRows.h"

#include "db/Query.h"

#include <cmath>

namespace inventory_summary {

namespace {
constexpr int kLine = 0;
constexpr int kNumero = 1;
constexpr int kPeso = 2;
} // namespace

LabelRows::LabelRows(db::Query &caixas) : m_caixas(caixas) {}

void LabelRows::setInventory(double idInventario)
{
    m_caixas.close();
    m_caixas.paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(idInventario);
    m_waiting.clear();
    m_current.clear();
    m_currentLine = -1;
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

void LabelRows::selectLine(double idInventarioProduto, qint64 labelCount)
{
    m_row = 0;
    const qint64 line = std::llround(idInventarioProduto);
    if (line == m_currentLine)
        return; // the same footer laid out again
    m_current.clear();
    m_currentLine = line;
    if (labelCount <= 0)
        return;
    if (const auto waiting = m_waiting.find(line); waiting != m_waiting.end()) {
        m_current = std::move(waiting->second);
        m_waiting.erase(waiting);
        return;
    }
    open();
    if (findInRun(line))
        return;
    // The run ended before the line: the report is produced again from its first page (the
    // preview prints), so the labels are read again from the first line.
    m_waiting.clear();
    m_caixas.close();
    m_caixas.open();
    findInRun(line);
}

bool LabelRows::findInRun(qint64 line)
{
    while (!m_caixas.eof()) {
        Labels labels;
        const qint64 read = readLine(labels);
        if (read == line) {
            m_current = std::move(labels);
            return true;
        }
        Labels &waiting = m_waiting[read];
        waiting.insert(waiting.end(), labels.begin(), labels.end());
    }
    return false;
}

qint64 LabelRows::readLine(Labels &labels)
{
    db::Field &lineField = m_caixas.field(kLine);
    db::Field &numero = m_caixas.field(kNumero);
    db::Field &peso = m_caixas.field(kPeso);
    const qint64 line = lineField.asInteger();
    do {
        labels.push_back({numero.asVariant(), peso.asVariant()});
        m_caixas.next();
    } while (!m_caixas.eof() && lineField.asInteger() == line);
    return line;
}

} // namespace inventory_summary
