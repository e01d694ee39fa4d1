/*
 * Runs the stock preparation, then binds and opens the report query its caller has filled, and
 * separately narrows the label statement to one product line.
 */
#include "ReportQueries.h"

#include "db/Query.h"

namespace inventory_summary {

void abreRelatorio(db::Query &relatorio, double idInventario, PriceBasis base, double tabelaPreco)
{
    {
        // The inner block ends this query before the report is opened.
        db::Query preparaEstoque(relatorio.databaseName());
        for (const QString &line : kPreparaEstoqueSql)
            preparaEstoque.sql().add(line);
        preparaEstoque.paramByName(QStringLiteral("id_inventario")).setAsFloat(idInventario);
        preparaEstoque.execSql();
    }
    relatorio.close();
    relatorio.paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(idInventario);
    relatorio.paramByName(QStringLiteral("p_custo")).setAsInteger(base);
    relatorio.paramByName(QStringLiteral("p_tabela_preco_estoque")).setAsFloat(tabelaPreco);
    relatorio.open();
}

QStringList caixasDaLinhaSql(QStringList sql)
{
    for (QString &line : sql) {
        // The match is case-sensitive; in kCaixasSql one line contains it, and that whole line is
        // replaced while the joins stay.
        if (line.contains(QLatin1String(":ID_INVENTARIO")))
            line = QStringLiteral("   AND IC.ID_INVENTARIO_PRODUTO = :ID_INVENTARIO_PRODUTO");
    }
    return sql;
}

} // namespace inventory_summary
