/*
 * Builds the database and the chain of objects the layout tests print from. Two more inventories
 * are written straight into the tables of a fresh fixture file; a host connection is then opened
 * on that file, the report and label queries are made on the connection, the data sources on the
 * queries, and both layouts on the data sources. A print opens the rows of one inventory and runs
 * the layout for its basis into the recording device.
 */
#include "InventoryReportFixture.h"

#include "HostFixture.h"
#include "RawDb.h"
#include "base/FormatSettings.h"
#include "hostdb/OracleDialect.h"
#include "summary/ReportQueries.h"

namespace inventoryreport {

QString newReportFixtureFile()
{
    const QString file = newFixtureFile();
    RawDb db(file);
    // One transaction spans the more than six hundred inserts, so SQLite does not commit each by
    // itself.
    db.exec("BEGIN");
    // One argument fills all six %1 places; 17 significant digits carry the day number through
    // text without loss.
    db.exec(QStringLiteral("INSERT INTO QUELA_PCP__INVENTARIO VALUES"
                           " (53, %1, %1, %1, NULL, 2, 10), (54, %1, %1, %1, NULL, 2, 10)")
                .arg(QString::number(day(2024, 8, 1), 'g', 17)));
    db.exec("INSERT INTO QUELA_PCP__INVENTARIO_PRODUTO VALUES (531, 53, 103), (532, 53, 104),"
            " (541, 54, 101), (542, 54, 102)");
    db.exec("INSERT INTO QUELA_PCP__SALDO_ANTERIOR VALUES"
            " (53, 531, 1003, 9003, 103, 'Costela Suína Congelada', 1234.5, 50)");
    for (int k = 0; k < 8; ++k) {
        db.exec(
            QStringLiteral("INSERT INTO QUELA_PCP__LOTE_ENTRADA_DTBASE VALUES (%1, %2, %3, 104)")
                .arg(100 + k)
                .arg(8001 + k)
                .arg(10.25 + k));
        db.exec(QStringLiteral("INSERT INTO QUELA_PCP__INVENTARIO_CONTAGEM VALUES (532, %1)")
                    .arg(100 + k));
    }
    for (int k = 0; k < 300; ++k) {
        const bool picanha = k < 150;
        db.exec(QStringLiteral("INSERT INTO QUELA_PCP__LOTE_ENTRADA_DTBASE VALUES (%1, %2, 20, %3)")
                    .arg(1000 + k)
                    .arg(picanha ? 90001 + k : 95001 + k - 150)
                    .arg(picanha ? 101 : 102));
        db.exec(QStringLiteral("INSERT INTO QUELA_PCP__INVENTARIO_CONTAGEM VALUES (%1, %2)")
                    .arg(picanha ? 541 : 542)
                    .arg(1000 + k));
    }
    db.exec("COMMIT");
    return file;
}

void InventoryReportTest::SetUp()
{
    // Expected texts such as 1.882,97 depend on these separators.
    base::useLocaleSeparators(QStringLiteral("pt_BR"));
    path = newReportFixtureFile();
    database = std::make_unique<hostdb::HostConnection>(QStringLiteral("Data_Base"),
                                                        db::BackendKind::Sqlite);
    database->params = {QStringLiteral("SERVER NAME=") + path};
    database->open();
    Q_Relatorio = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    for (const QString &line : inventory_summary::kRelatorioSql)
        Q_Relatorio->sql().add(line);
    Q_Caixas = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    for (const QString &line : inventory_summary::kCaixasSql)
        Q_Caixas->sql().add(line);
    DS_Relatorio = std::make_unique<report::QueryDataSource>(*Q_Relatorio);
    DS_Caixas = std::make_unique<inventory_summary::LabelRows>(*Q_Caixas);
    inventory_summary::InventoryReportLayouts::Labels labels;
    // Read through this at print time, so a test can switch labelsWanted between prints without
    // rebuilding the layouts.
    labels.wanted = [this] { return labelsWanted; };
    labels.select = [this](double line, const std::vector<inventory_summary::CountedRow> &rows) {
        reopened << line;
        DS_Caixas->selectGroup(line, rows);
    };
    layouts = std::make_unique<inventory_summary::InventoryReportLayouts>(*DS_Relatorio, *DS_Caixas,
                                                                          labels);
}

void InventoryReportTest::TearDown()
{
    // Reverse order of SetUp: each object goes before the ones it was built on.
    layouts.reset();
    DS_Caixas.reset();
    Q_Caixas.reset();
    Q_Relatorio.reset();
    database.reset();
}

void InventoryReportTest::openData(int inventory, int basis, double table)
{
    Q_Relatorio->close();
    Q_Relatorio->paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(inventory);
    Q_Relatorio->paramByName(QStringLiteral("p_custo")).setAsInteger(basis);
    Q_Relatorio->paramByName(QStringLiteral("p_tabela_preco_estoque")).setAsFloat(table);
    Q_Relatorio->open();
    DS_Caixas->setInventory(inventory);
}

void InventoryReportTest::print(int inventory, int basis, double table)
{
    openData(inventory, basis, table);
    // Cleared just before printing, so the list holds the lines of this print alone.
    reopened.clear();
    device.print(layouts->layoutFor(inventory_summary::PriceBasis(basis)));
}

} // namespace inventoryreport
