#include "LabelRows.h"

#include "summary/ReportQueries.h"

#include <QScopeGuard>
#include <cmath>

namespace inventory_summary {

namespace {
constexpr int kLine = 0;
constexpr int kNumero = 1;
constexpr int kPeso = 2;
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
        readApart(0, nullptr);
}

void LabelRows::setInventory(double idInventario)
{
    m_caixas.close();
    m_caixas.paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(idInventario);
    m_linesApart = 0;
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
    if (m_linesApart > 0 && !m_caixas.active()) {
        --m_linesApart;
        readApart(line, &m_current);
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
        const qint64 read = readLine(m_caixas, labels);
        if (read == line) {
            m_current = std::move(labels);
            return true;
        }
        Labels &waiting = m_waiting[read];
        waiting.insert(waiting.end(), labels.begin(), labels.end());
    }
    return false;
}

void LabelRows::readApart(qint64 line, Labels *labels)
{
    m_linha.close();
    m_linha.paramByName(QStringLiteral("ID_INVENTARIO_PRODUTO")).setAsFloat(double(line));
    // No statement of ours stays open between footers, whatever happens.
    const auto fecha = qScopeGuard([this] { m_linha.closeCursor(); });
    m_linha.open();
    if (labels && !m_linha.eof())
        readLine(m_linha, *labels);
}

qint64 LabelRows::readLine(db::Query &query, Labels &labels)
{
    db::Field &lineField = query.field(kLine);
    db::Field &numero = query.field(kNumero);
    db::Field &peso = query.field(kPeso);
    const qint64 line = lineField.asInteger();
    do {
        labels.push_back({numero.asVariant(), peso.asVariant()});
        query.next();
    } while (!query.eof() && lineField.asInteger() == line);
    return line;
}

} // namespace inventory_summary
