/*
 * Holds the SQL texts of the inventory summary as lists of lines and declares the two functions
 * that work with them. A caller loads kRelatorioSql into its query and passes it to abreRelatorio,
 * which runs kPreparaEstoqueSql first and then binds and opens the report. kCaixasSql lists the
 * labels, and caixasDaLinhaSql swaps its inventory condition for one on a product line. Column
 * names tie the parts together: an alias changed in kRelatorioSql has to change in
 * kRelatorioColumns and wherever a field is looked up by name. The PriceBasis number is compared
 * inside the SQL, so enum and statement change together.
 */
#pragma once

#include <QStringList>

namespace db {
// Declared only, since abreRelatorio takes the query by reference and nothing here looks inside
// it. A caller that creates or reads a query includes db/Query.h itself, as
// InventorySummaryText.cpp does, and code that wants just the statement texts needs no more than
// Qt's string list. An inline function here that called into the query would need the full class.
class Query;
}

// The statements of the inventory summary, line by line, exactly as the host's database expects
// them; the report form, the batch mode and the benchmarks all send these same texts.
namespace inventory_summary {

// The price bases of the report form's RadioGroup1; the item index is what the report query
// receives as p_custo.
enum PriceBasis {
    // The numbers are a contract with kRelatorioSql, whose CASE compares :p_custo with 0 to 3, and
    // with kBases in InventorySummaryText.cpp, which is indexed by them from 0 to 4. Reordering
    // them or inserting one in between would price by one basis under the title of another. Basis
    // 0 calls custo_produto with the product, a date and the warehouse (codigo_almoxarifado). The
    // date is data_base_estoque, or data_fim_contagem when the first is null, and the other three
    // price calls take the same pair.
    CustoProduto = 0,
    // Basis 1 prices by material and company, without product or warehouse, so two products of one
    // codigo_material are priced with the same arguments. As with the other bases the result
    // passes through nvl and round: null becomes 0, and 2.34567891 becomes 2.345679. The outer
    // select multiplies the rounded figure, so a line's value agrees with the unit price returned
    // beside it: 10 kg give 23.45679.
    CustoMedioPonderado = 1,
    // Basis 2 is the one branch that reads :p_tabela_preco_estoque, yet abreRelatorio binds that
    // parameter for each basis, because the name stands in the statement whichever branch is
    // taken. The price is looked up by table, product and date, with neither company nor
    // warehouse. A product for which the call returns null gets a unit price of 0, so its value
    // columns show 0 beside real quantities; a 0 there can mean no price as well as a price of
    // zero.
    TabelaPrecoEstoque = 2,
    // Basis 3 passes material, date, company and warehouse, so one material can have different
    // prices in two warehouses. The values of each basis come from the kg columns, and the _UN
    // columns play no part in them. With 100 kg before, 90 kg counted and a unit price of 2.5, the
    // previous total is 250, the counted total 225 and the divergence -10 kg or -25: a shortage is
    // negative in quantity and in value.
    UltimaEntrada = 3,
    // No WHEN of the CASE names 4, so the ELSE branch gives a unit price of 0 and none of the
    // pricing functions is called. The value columns still come back, multiplied by that 0, and
    // the field list is the same as for the other bases. writeSummaryText tests for this number
    // and drops the four columns marked as value in kColumns, so the zeros are not printed as
    // prices. A further basis needs its own WHEN, or it ends in this same ELSE, and its own entry
    // in kBases.
    NaoListar = 4,
};

// Prepares the inventory's current physical stock, then binds the report query (its statement
// is kRelatorioSql) and opens it; the stock is prepared on the report query's connection.
// tabelaPreco is the stock price table's key, used by basis 2 only.
void abreRelatorio(db::Query &relatorio, double idInventario, PriceBasis base, double tabelaPreco);

// clang-format off
// The statements stay one line per line of text, exactly as sent.

// One line per inventory product line; parameters p_custo, p_tabela_preco_estoque, id_inventario.
inline const QStringList kRelatorioSql = {
    QStringLiteral("select z.*"),
    QStringLiteral("      ,z.saldo_anterior_kg * z.valor_unitario valor_total_anterior"),
    QStringLiteral("      ,z.contagem_kg * z.valor_unitario valor_total_oontagem"),
    QStringLiteral("      ,z.divergencia_kg * z.valor_unitario valor_total_divergencia"),
    QStringLiteral("  from ("),
    QStringLiteral("select t.*"),
    QStringLiteral("      ,round(nvl((CASE"),
    QStringLiteral("         WHEN (:p_custo = 0) THEN"),
    QStringLiteral("          quela_pcp.pkg_custo_produto.custo_produto(t.sequencial_produto, nvl(data_base_estoque,data_fim_contagem), t.codigo_almoxarifado)"),
    QStringLiteral("         WHEN (:p_custo = 1) THEN"),
    QStringLiteral("          quela_mat.custo_medio(t.codigo_material, nvl(data_base_estoque,data_fim_contagem), t.codigo_empresa)"),
    QStringLiteral("         WHEN (:p_custo = 2) THEN"),
    QStringLiteral("          quela_ven.pkg_ajuste_preco_item.preco_calculado_data(:p_tabela_preco_estoque, t.sequencial_produto, nvl(data_base_estoque,data_fim_contagem))"),
    QStringLiteral("         WHEN (:p_custo = 3) THEN"),
    QStringLiteral("          quela_mat.f_valor_ultima_entrada(t.codigo_material, nvl(data_base_estoque,data_fim_contagem), t.codigo_empresa, t.codigo_almoxarifado)"),
    QStringLiteral("          else 0"),
    QStringLiteral("       END), 0), 6) valor_unitario"),
    QStringLiteral("  from ("),
    QStringLiteral("SELECT USER USUARIO,"),
    QStringLiteral("       Z.ID_INVENTARIO,"),
    QStringLiteral("       I.DATA,"),
    QStringLiteral("       I.DATA_INICIO_CONTAGEM,"),
    QStringLiteral("       I.DATA_FIM_CONTAGEM,"),
    QStringLiteral("       i.codigo_almoxarifado,"),
    QStringLiteral("       a.codigo_empresa,"),
    QStringLiteral("       DECODE(I.SITUACAO, 0, 'Pendente', 1, 'Iniciado', 2, 'Finalizado') DESCRICAO_SITUACAO,"),
    QStringLiteral("       I.CODIGO_ALMOXARIFADO || ' - ' || A.NOME ALMOXARIFADO,"),
    QStringLiteral("       Z.ID_INVENTARIO_PRODUTO,"),
    QStringLiteral("       Z.CODIGO_PRODUTO,"),
    QStringLiteral("       z.codigo_Material,"),
    QStringLiteral("       z.sequencial_produto,"),
    QStringLiteral("       Z.DESCRICAO,"),
    QStringLiteral("       SUM(Z.QUANTIDADE_ANTERIOR) SALDO_ANTERIOR_KG,"),
    QStringLiteral("       SUM(Z.QUANTIDADE2_ANTERIOR) SALDO_ANTERIOR_UN,"),
    QStringLiteral("       SUM(Z.QUANTIDADE_CONTAGEM) CONTAGEM_KG,"),
    QStringLiteral("       SUM(Z.QUANTIDADE2_CONTAGEM) CONTAGEM_UN,"),
    QStringLiteral(""),
    QStringLiteral("       SUM(Z.QUANTIDADE_CONTAGEM)  - SUM(Z.QUANTIDADE_ANTERIOR) DIVERGENCIA_KG,"),
    QStringLiteral("       SUM(Z.QUANTIDADE2_CONTAGEM) - SUM(Z.QUANTIDADE2_ANTERIOR) DIVERGENCIA_UN,"),
    QStringLiteral("       DECODE(I.DATA_BASE_ESTOQUE,NULL,DECODE(I.DATA_FIM_CONTAGEM,NULL,SYSDATE,I.DATA_FIM_CONTAGEM), DECODE(I.DATA_BASE_ESTOQUE,NULL,I.DATA_FIM_CONTAGEM - 1,trunc(i.data_base_estoque)+ 0.99998)) DATA_SALDO_ANTERIOR,"),
    QStringLiteral("       I.DATA_BASE_ESTOQUE"),
    QStringLiteral("  FROM (SELECT T.ID_INVENTARIO,"),
    QStringLiteral("               T.ID_INVENTARIO_PRODUTO,"),
    QStringLiteral("               T.CODIGO_PRODUTO,"),
    QStringLiteral("               t.codigo_material,"),
    QStringLiteral("               t.sequencial_produto,"),
    QStringLiteral("               T.DESCRICAO,"),
    QStringLiteral("               SUM(T.QUANTIDADE) QUANTIDADE_ANTERIOR,"),
    QStringLiteral("               SUM(T.QUANTIDADE2) QUANTIDADE2_ANTERIOR,"),
    QStringLiteral("               0 QUANTIDADE_CONTAGEM,"),
    QStringLiteral("               0 QUANTIDADE2_CONTAGEM"),
    QStringLiteral("          FROM (select ppl.id_inventario"),
    QStringLiteral("                      ,ppl.id_inventario_produto"),
    QStringLiteral("                      ,ppl.codigo_produto"),
    QStringLiteral("                      ,ppl.codigo_material"),
    QStringLiteral("                      ,ppl.sequencial_produto"),
    QStringLiteral("                      ,ppl.descricao_produto descricao"),
    QStringLiteral("                      ,ppl.peso_estoque quantidade"),
    QStringLiteral("                      ,ppl.quantidade_estoque quantidade2"),
    QStringLiteral("                  from table(quela_pcp.pkg_inventario.PPL_SALDO_ANTERIOR(:id_inventario,0)) ppl"),
    QStringLiteral("          ) T"),
    QStringLiteral("         GROUP BY T.ID_INVENTARIO,"),
    QStringLiteral("                  T.ID_INVENTARIO_PRODUTO,"),
    QStringLiteral("                  T.CODIGO_PRODUTO,"),
    QStringLiteral("                  t.codigo_material,"),
    QStringLiteral("                  t.sequencial_produto,"),
    QStringLiteral("                  T.DESCRICAO"),
    QStringLiteral("        UNION ALL"),
    QStringLiteral(""),
    QStringLiteral("         select ip.id_inventario"),
    QStringLiteral("               ,ip.id_inventario_produto"),
    QStringLiteral("               ,p.codigo_produto"),
    QStringLiteral("               ,p.codigo_material"),
    QStringLiteral("               ,p.sequencial_produto"),
    QStringLiteral("               ,p.descricao"),
    QStringLiteral("               ,0 QUANTIDADE_ANTERIOR"),
    QStringLiteral("               ,0 QUANTIDADE2_ANTERIOR"),
    QStringLiteral("               ,sum(l.peso) QUANTIDADE_CONTAGEM"),
    QStringLiteral("               ,count(*) QUANTIDADE2_CONTAGEM"),
    QStringLiteral("          from quela_pcp.lote_entrada_dtbase l"),
    QStringLiteral("              ,quela_pcp.inventario_contagem ic"),
    QStringLiteral("              ,quela_pcp.inventario_produto ip"),
    QStringLiteral("              ,quela_pcp.inventario i"),
    QStringLiteral("              ,quela_ven.produto p"),
    QStringLiteral("         where l.id_lote_entrada = ic.id_lote_entrada"),
    QStringLiteral("           and ic.id_inventario_produto = ip.id_inventario_produto"),
    QStringLiteral("           and i.id_inventario = ip.id_inventario"),
    QStringLiteral("           and p.sequencial_produto = l.sequencial_produto"),
    QStringLiteral("           and ip.id_inventario = :id_inventario"),
    QStringLiteral("         group by ip.id_inventario"),
    QStringLiteral("               ,ip.id_inventario_produto"),
    QStringLiteral("               ,p.codigo_produto"),
    QStringLiteral("               ,p.codigo_material"),
    QStringLiteral("               ,p.sequencial_produto"),
    QStringLiteral("               ,p.descricao    ) Z,"),
    QStringLiteral("       QUELA_PCP.INVENTARIO I,"),
    QStringLiteral("       QUELA_MAT.ALMOXARIFADO A"),
    QStringLiteral(" WHERE Z.ID_INVENTARIO = I.ID_INVENTARIO"),
    QStringLiteral("   AND I.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"),
    QStringLiteral(" GROUP BY Z.ID_INVENTARIO,"),
    QStringLiteral("          Z.ID_INVENTARIO_PRODUTO,"),
    QStringLiteral("          Z.CODIGO_PRODUTO,"),
    QStringLiteral("          z.codigo_material,"),
    QStringLiteral("          z.sequencial_produto,"),
    QStringLiteral("          Z.DESCRICAO,"),
    QStringLiteral("          I.DATA,"),
    QStringLiteral("          I.DATA_INICIO_CONTAGEM,"),
    QStringLiteral("          I.DATA_FIM_CONTAGEM,"),
    QStringLiteral("          I.SITUACAO,"),
    QStringLiteral("          I.CODIGO_ALMOXARIFADO,"),
    QStringLiteral("          a.codigo_empresa,"),
    QStringLiteral("          A.NOME,"),
    QStringLiteral("          I.DATA_BASE_ESTOQUE"),
    QStringLiteral(" )t )z order by descricao"),
};

// The labels read in one inventory, product line after product line in the order of the report
// (product description), within a line product by product (the report's rows: a line counts
// the labels of each product apart), each product's in the order they were read; parameter
// ID_INVENTARIO.
inline const QStringList kCaixasSql = {
    QStringLiteral("SELECT /*PRG #8266*/"),
    QStringLiteral("       IC.ID_INVENTARIO_PRODUTO,"),
    QStringLiteral("       L.SEQUENCIAL_PRODUTO,"),
    QStringLiteral("       L.NUMERO_CAIXA,"),
    QStringLiteral("       L.PESO"),
    QStringLiteral("  FROM QUELA_PCP.LOTE_ENTRADA_DTBASE L,"),
    QStringLiteral("       QUELA_PCP.INVENTARIO_CONTAGEM IC,"),
    QStringLiteral("       QUELA_PCP.INVENTARIO_PRODUTO IP,"),
    QStringLiteral("       QUELA_PCP.INVENTARIO I,"),
    QStringLiteral("       QUELA_VEN.PRODUTO P"),
    QStringLiteral(" WHERE L.ID_LOTE_ENTRADA        = IC.ID_LOTE_ENTRADA"),
    QStringLiteral("   AND IC.ID_INVENTARIO_PRODUTO = IP.ID_INVENTARIO_PRODUTO"),
    QStringLiteral("   AND IP.ID_INVENTARIO         = I.ID_INVENTARIO"),
    QStringLiteral("   AND P.SEQUENCIAL_PRODUTO     = L.SEQUENCIAL_PRODUTO"),
    QStringLiteral("   AND IP.ID_INVENTARIO         = :ID_INVENTARIO"),
    QStringLiteral(" ORDER BY P.DESCRICAO, IC.ID_INVENTARIO_PRODUTO, L.SEQUENCIAL_PRODUTO, IC.ID_LOTE_ENTRADA"),
};

// Stock preparation; each line padded with blanks to 73 characters.
inline const QStringList kPreparaEstoqueSql = {
    QStringLiteral(" begin                                                                   "),
    QStringLiteral("   quela_pcp.pkg_inventario.obter_estoque_fisico_atual(:id_inventario ); "),
    QStringLiteral(" end;                                                                    "),
};

// clang-format on

// The label statement narrowed to one product line (parameter ID_INVENTARIO_PRODUTO): the
// preview reads its first lines so, before it runs the statement over the whole inventory.
QStringList caixasDaLinhaSql(QStringList caixas);

// The columns the report query returns, in the order of its field list.
inline const QStringList kRelatorioColumns = {"USUARIO",
                                              "ID_INVENTARIO",
                                              "DATA",
                                              "DATA_INICIO_CONTAGEM",
                                              "DATA_FIM_CONTAGEM",
                                              "CODIGO_ALMOXARIFADO",
                                              "CODIGO_EMPRESA",
                                              "DESCRICAO_SITUACAO",
                                              "ALMOXARIFADO",
                                              "ID_INVENTARIO_PRODUTO",
                                              "CODIGO_PRODUTO",
                                              "CODIGO_MATERIAL",
                                              "SEQUENCIAL_PRODUTO",
                                              "DESCRICAO",
                                              "SALDO_ANTERIOR_KG",
                                              "SALDO_ANTERIOR_UN",
                                              "CONTAGEM_KG",
                                              "CONTAGEM_UN",
                                              "DIVERGENCIA_KG",
                                              "DIVERGENCIA_UN",
                                              "DATA_SALDO_ANTERIOR",
                                              "DATA_BASE_ESTOQUE",
                                              "VALOR_UNITARIO",
                                              "VALOR_TOTAL_ANTERIOR",
                                              "VALOR_TOTAL_OONTAGEM",
                                              "VALOR_TOTAL_DIVERGENCIA"};

} // namespace inventory_summary
