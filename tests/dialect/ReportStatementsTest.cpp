/*
 * Runs the report's SQL through DialectDb against a small stock count whose results can be worked
 * out by hand. The statements are kept as constants with named parameters, and queryNamed binds
 * every occurrence of a name. The fixture creates the schema and one inventory with two products;
 * relatorio() runs the main query for a chosen kind of cost, and the tests compare columns,
 * quantities, values and the dates that select a cost. The smaller statements for the inventory
 * header, the labels and the stock preparation have tests of their own.
 */
#include "DialectDb.h"
#include "summary/ReportQueries.h"

#include "hostdb/HostSchema.h"

#include <gtest/gtest.h>

using dialecttest::DialectDb;
using dialecttest::Rows;

namespace {

// Joins with a comma list and WHERE, so an inventory whose store is missing gives no row at all.
const char *kInventario = R"sql(select /*PRG #8266*/
       i.*,
       (a.codigo_almoxarifado ||' - '||a.nome) almoxarifado,
       decode(i.situacao,0,'Pendente',1,'Iniciado',2,'Finalizado') descricao_situacao,
       a.codigo_empresa
  from quela_pcp.inventario i,
       quela_mat.almoxarifado a
 where i.codigo_almoxarifado = a.codigo_almoxarifado
   and i.id_inventario       = :id_inventario)sql";

// Works from the inside out. A UNION ALL puts the previous balance and the counted labels under
// the same columns, each half filling the other's quantities with 0. Summing by product then
// brings both onto one line and gives the divergence. The level t adds a unit value, with :p_custo
// choosing the cost function and NULL becoming 0, rounded to six places. The outermost level z
// multiplies, because a select can't use its own aliases. A product found in just one half
// therefore still appears.
const char *kRelatorio = R"sql(select z.*
      ,z.saldo_anterior_kg * z.valor_unitario valor_total_anterior
      ,z.contagem_kg * z.valor_unitario valor_total_oontagem
      ,z.divergencia_kg * z.valor_unitario valor_total_divergencia
  from (
select t.*
      ,round(nvl((CASE
         WHEN (:p_custo = 0) THEN
          quela_pcp.pkg_custo_produto.custo_produto(t.sequencial_produto, nvl(data_base_estoque,data_fim_contagem), t.codigo_almoxarifado)
         WHEN (:p_custo = 1) THEN
          quela_mat.custo_medio(t.codigo_material, nvl(data_base_estoque,data_fim_contagem), t.codigo_empresa)
         WHEN (:p_custo = 2) THEN
          quela_ven.pkg_ajuste_preco_item.preco_calculado_data(:p_tabela_preco_estoque, t.sequencial_produto, nvl(data_base_estoque,data_fim_contagem))
         WHEN (:p_custo = 3) THEN
          quela_mat.f_valor_ultima_entrada(t.codigo_material, nvl(data_base_estoque,data_fim_contagem), t.codigo_empresa, t.codigo_almoxarifado)
          else 0
       END), 0), 6) valor_unitario
  from (
SELECT USER USUARIO,
       Z.ID_INVENTARIO,
       I.DATA,
       I.DATA_INICIO_CONTAGEM,
       I.DATA_FIM_CONTAGEM,
       i.codigo_almoxarifado,
       a.codigo_empresa,
       DECODE(I.SITUACAO, 0, 'Pendente', 1, 'Iniciado', 2, 'Finalizado') DESCRICAO_SITUACAO,
       I.CODIGO_ALMOXARIFADO || ' - ' || A.NOME ALMOXARIFADO,
       Z.ID_INVENTARIO_PRODUTO,
       Z.CODIGO_PRODUTO,
       z.codigo_Material,
       z.sequencial_produto,
       Z.DESCRICAO,
       SUM(Z.QUANTIDADE_ANTERIOR) SALDO_ANTERIOR_KG,
       SUM(Z.QUANTIDADE2_ANTERIOR) SALDO_ANTERIOR_UN,
       SUM(Z.QUANTIDADE_CONTAGEM) CONTAGEM_KG,
       SUM(Z.QUANTIDADE2_CONTAGEM) CONTAGEM_UN,

       SUM(Z.QUANTIDADE_CONTAGEM)  - SUM(Z.QUANTIDADE_ANTERIOR) DIVERGENCIA_KG,
       SUM(Z.QUANTIDADE2_CONTAGEM) - SUM(Z.QUANTIDADE2_ANTERIOR) DIVERGENCIA_UN,
       DECODE(I.DATA_BASE_ESTOQUE,NULL,DECODE(I.DATA_FIM_CONTAGEM,NULL,SYSDATE,I.DATA_FIM_CONTAGEM), DECODE(I.DATA_BASE_ESTOQUE,NULL,I.DATA_FIM_CONTAGEM - 1,trunc(i.data_base_estoque)+ 0.99998)) DATA_SALDO_ANTERIOR,
       I.DATA_BASE_ESTOQUE
  FROM (SELECT T.ID_INVENTARIO,
               T.ID_INVENTARIO_PRODUTO,
               T.CODIGO_PRODUTO,
               t.codigo_material,
               t.sequencial_produto,
               T.DESCRICAO,
               SUM(T.QUANTIDADE) QUANTIDADE_ANTERIOR,
               SUM(T.QUANTIDADE2) QUANTIDADE2_ANTERIOR,
               0 QUANTIDADE_CONTAGEM,
               0 QUANTIDADE2_CONTAGEM
          FROM (select ppl.id_inventario
                      ,ppl.id_inventario_produto
                      ,ppl.codigo_produto
                      ,ppl.codigo_material
                      ,ppl.sequencial_produto
                      ,ppl.descricao_produto descricao
                      ,ppl.peso_estoque quantidade
                      ,ppl.quantidade_estoque quantidade2
                  from table(quela_pcp.pkg_inventario.PPL_SALDO_ANTERIOR(:id_inventario,0)) ppl
          ) T
         GROUP BY T.ID_INVENTARIO,
                  T.ID_INVENTARIO_PRODUTO,
                  T.CODIGO_PRODUTO,
                  t.codigo_material,
                  t.sequencial_produto,
                  T.DESCRICAO
        UNION ALL

         select ip.id_inventario
               ,ip.id_inventario_produto
               ,p.codigo_produto
               ,p.codigo_material
               ,p.sequencial_produto
               ,p.descricao
               ,0 QUANTIDADE_ANTERIOR
               ,0 QUANTIDADE2_ANTERIOR
               ,sum(l.peso) QUANTIDADE_CONTAGEM
               ,count(*) QUANTIDADE2_CONTAGEM
          from quela_pcp.lote_entrada_dtbase l
              ,quela_pcp.inventario_contagem ic
              ,quela_pcp.inventario_produto ip
              ,quela_pcp.inventario i
              ,quela_ven.produto p
         where l.id_lote_entrada = ic.id_lote_entrada
           and ic.id_inventario_produto = ip.id_inventario_produto
           and i.id_inventario = ip.id_inventario
           and p.sequencial_produto = l.sequencial_produto
           and ip.id_inventario = :id_inventario
         group by ip.id_inventario
               ,ip.id_inventario_produto
               ,p.codigo_produto
               ,p.codigo_material
               ,p.sequencial_produto
               ,p.descricao    ) Z,
       QUELA_PCP.INVENTARIO I,
       QUELA_MAT.ALMOXARIFADO A
 WHERE Z.ID_INVENTARIO = I.ID_INVENTARIO
   AND I.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO
 GROUP BY Z.ID_INVENTARIO,
          Z.ID_INVENTARIO_PRODUTO,
          Z.CODIGO_PRODUTO,
          z.codigo_material,
          z.sequencial_produto,
          Z.DESCRICAO,
          I.DATA,
          I.DATA_INICIO_CONTAGEM,
          I.DATA_FIM_CONTAGEM,
          I.SITUACAO,
          I.CODIGO_ALMOXARIFADO,
          a.codigo_empresa,
          A.NOME,
          I.DATA_BASE_ESTOQUE
 )t )z order by descricao)sql";

// Lists label number and weight for one product line of an inventory; the statement sets no order,
// so a test shouldn't rely on one.
const char *kCaixas = R"sql(SELECT /*PRG #8266*/
       L.NUMERO_CAIXA,
       L.PESO
  FROM QUELA_PCP.LOTE_ENTRADA_DTBASE L,
       QUELA_PCP.INVENTARIO_CONTAGEM IC,
       QUELA_PCP.INVENTARIO_PRODUTO IP,
       QUELA_PCP.INVENTARIO I
 WHERE L.ID_LOTE_ENTRADA        = IC.ID_LOTE_ENTRADA
   AND IC.ID_INVENTARIO_PRODUTO = IP.ID_INVENTARIO_PRODUTO
   AND IP.ID_INVENTARIO         = I.ID_INVENTARIO
   AND IC.ID_INVENTARIO_PRODUTO = :ID_INVENTARIO_PRODUTO)sql";

// Each line padded with blanks to 73 characters.
const char *kPreparacao =
    " begin                                                                   \n"
    "   quela_pcp.pkg_inventario.obter_estoque_fisico_atual(:id_inventario ); \n"
    " end;                                                                    ";

// One inventory of store 10 (company 1), without stock base date: Picanha has a previous
// balance on two rows and one label read; Alcatra only two labels read.
class ReportStatements : public testing::Test
{
protected:
    // The schema has to exist before the inserts, and these use the stored table names with a
    // double underscore.
    void SetUp() override
    {
        hostdb::createSchema(db.handle(), QStringLiteral("segredo"));
        // Picanha's balance is 10.5 + 2 = 12.5 kg and 3 + 1 = 4 pieces, against one label of 4.25
        // kg. Alcatra has labels of 5 and 6 kg and no balance. Material 51 costs 20 from day 44990
        // and 99 from day 45001, so the valuation date decides between them; the count ended on
        // day 45000.7, before the change.
        db.execRaw(R"sql(
            INSERT INTO QUELA_MAT__ALMOXARIFADO VALUES (10, 'Central', 1);
            INSERT INTO QUELA_PCP__INVENTARIO VALUES (1, 45000, 45000.3, 45000.7, NULL, 2, 10);
            INSERT INTO QUELA_VEN__PRODUTO VALUES (100, 5, 50, 'Picanha'), (101, 6, 51, 'Alcatra');
            INSERT INTO QUELA_PCP__SALDO_ANTERIOR VALUES
                (1, 1000, 5, 50, 100, 'Picanha', 10.5, 3), (1, 1000, 5, 50, 100, 'Picanha', 2, 1);
            INSERT INTO QUELA_PCP__INVENTARIO_PRODUTO VALUES (1000, 1, 100), (1001, 1, 101);
            INSERT INTO QUELA_PCP__LOTE_ENTRADA_DTBASE VALUES
                (1, 7, 4.25, 100), (2, 8, 5, 101), (3, 9, 6, 101);
            INSERT INTO QUELA_PCP__INVENTARIO_CONTAGEM VALUES (1000, 1), (1001, 2), (1001, 3);
            INSERT INTO QUELA_MAT__CUSTO_MEDIO_HIST VALUES
                (50, 1, 44990, 12.3456789), (51, 1, 44990, 20), (51, 1, 45001, 99);
        )sql");
    }

    // The number goes to :p_custo: 1 takes the average cost, and a number outside 0 to 3 falls to
    // the ELSE. The price table matters to kind 2 alone but is bound in every run, since its mark
    // is in the text regardless. Names differ in case from the statement on purpose of the lookup,
    // which ignores it.
    Rows relatorio(int custo)
    {
        return db.queryNamed(QString::fromUtf8(kRelatorio),
                             {{QStringLiteral("P_CUSTO"), custo},
                              {QStringLiteral("p_tabela_preco_estoque"), 0.0},
                              {QStringLiteral("ID_INVENTARIO"), 1.0}});
    }

    DialectDb db;
};

TEST_F(ReportStatements, inventoryLookup)
{
    const Rows rows =
        db.queryNamed(QString::fromUtf8(kInventario), {{QStringLiteral("id_inventario"), 1.0}});
    ASSERT_EQ(rows.rows.size(), 1);
    const QVariantList &row = rows.rows[0];
    // indexOf gives -1 for a missing column, and value(-1) is then an invalid variant, so a lost
    // column fails the comparison without reading out of range.
    EXPECT_EQ(row.value(rows.columns.indexOf("ALMOXARIFADO")), QVariant("10 - Central"));
    EXPECT_EQ(row.value(rows.columns.indexOf("DESCRICAO_SITUACAO")), QVariant("Finalizado"));
    EXPECT_EQ(row.value(rows.columns.indexOf("CODIGO_EMPRESA")), QVariant(qint64(1)));
    // The date was stored as the whole number 45000 and comes back as an integer; DialectDb
    // returns the stored day number, not a date.
    EXPECT_EQ(row.value(rows.columns.indexOf("DATA")), QVariant(qint64(45000)));
}

TEST_F(ReportStatements, reportQueryRunsWithOracleColumnsAndValues)
{
    const Rows rows = relatorio(1);
    // Compares names and order together, so a change in the select list must be matched in
    // kRelatorioColumns.
    EXPECT_EQ(rows.columns, inventory_summary::kRelatorioColumns);
    ASSERT_EQ(rows.rows.size(), 2);
    auto at = [&](int row, const char *column) {
        return rows.rows[row].value(rows.columns.indexOf(column));
    };
    // The order comes from the description, so Alcatra precedes Picanha although its product
    // number is the higher one. The row numbers used below depend on this.
    EXPECT_EQ(at(0, "DESCRICAO"), QVariant("Alcatra"));
    EXPECT_EQ(at(1, "DESCRICAO"), QVariant("Picanha"));
    EXPECT_EQ(at(0, "USUARIO"), QVariant("QUELA"));
    EXPECT_EQ(at(0, "ALMOXARIFADO"), QVariant("10 - Central"));
    EXPECT_EQ(at(0, "DESCRICAO_SITUACAO"), QVariant("Finalizado"));
    // Without a stock base date the decode falls back to the end of the count, 45000.7.
    EXPECT_DOUBLE_EQ(at(0, "DATA_SALDO_ANTERIOR").toDouble(), 45000.7);

    // Alcatra comes from the label half alone, whose balance columns are the constant 0, so the
    // sum is 0 and not NULL.
    EXPECT_DOUBLE_EQ(at(0, "SALDO_ANTERIOR_KG").toDouble(), 0);
    EXPECT_DOUBLE_EQ(at(0, "CONTAGEM_KG").toDouble(), 11);
    EXPECT_EQ(at(0, "CONTAGEM_UN").toInt(), 2);
    EXPECT_DOUBLE_EQ(at(0, "VALOR_UNITARIO").toDouble(), 20); // the cost after the date is not used
    // 11 kg counted at a unit value of 20. The column name is spelled as the statement has it.
    EXPECT_DOUBLE_EQ(at(0, "VALOR_TOTAL_OONTAGEM").toDouble(), 220);

    EXPECT_DOUBLE_EQ(at(1, "SALDO_ANTERIOR_KG").toDouble(), 12.5);
    EXPECT_EQ(at(1, "SALDO_ANTERIOR_UN").toInt(), 4);
    EXPECT_DOUBLE_EQ(at(1, "CONTAGEM_KG").toDouble(), 4.25);
    // Counted minus previous: 4.25 - 12.5 = -8.25 kg, and below 1 - 4 = -3 pieces. A negative
    // divergence means that less was found than expected.
    EXPECT_DOUBLE_EQ(at(1, "DIVERGENCIA_KG").toDouble(), -8.25);
    EXPECT_EQ(at(1, "DIVERGENCIA_UN").toInt(), -3);
    // The stored cost 12.3456789 is rounded to six places before the multiplication, so the totals
    // below are built from 12.345679.
    EXPECT_DOUBLE_EQ(at(1, "VALOR_UNITARIO").toDouble(), 12.345679);
    EXPECT_DOUBLE_EQ(at(1, "VALOR_TOTAL_ANTERIOR").toDouble(), 12.5 * 12.345679);
    EXPECT_DOUBLE_EQ(at(1, "VALOR_TOTAL_DIVERGENCIA").toDouble(), -8.25 * 12.345679);
}

// Kind 4 matches none of the WHEN branches, so the ELSE supplies 0 while both product lines are
// still listed.
TEST_F(ReportStatements, reportWithoutValuesHasUnitValueZero)
{
    const Rows rows = relatorio(4);
    ASSERT_EQ(rows.rows.size(), 2);
    const int unit = rows.columns.indexOf("VALOR_UNITARIO");
    EXPECT_EQ(rows.rows[0][unit].toDouble(), 0);
    EXPECT_EQ(rows.rows[1][unit].toDouble(), 0);
}

TEST_F(ReportStatements, stockBaseDateDecidesTheValuationDate)
{
    // Sets a base date after the cost change on day 45001. The balance date becomes the end of
    // that day, trunc(45002.4) + 0.99998 = 45002.99998, while the cost is looked up at 45002.4
    // itself and so gives 99 instead of 20.
    db.execRaw("UPDATE QUELA_PCP__INVENTARIO SET DATA_BASE_ESTOQUE = 45002.4");
    const Rows rows = relatorio(1);
    ASSERT_EQ(rows.rows.size(), 2);
    auto at = [&](int row, const char *column) {
        return rows.rows[row].value(rows.columns.indexOf(column));
    };
    EXPECT_DOUBLE_EQ(at(0, "DATA_SALDO_ANTERIOR").toDouble(), 45002.99998);
    EXPECT_DOUBLE_EQ(at(0, "VALOR_UNITARIO").toDouble(), 99);
}

TEST_F(ReportStatements, labelsOfOneProductLine)
{
    const Rows rows = db.queryNamed(QString::fromUtf8(kCaixas),
                                    {{QStringLiteral("ID_INVENTARIO_PRODUTO"), 1001.0}});
    EXPECT_EQ(rows.columns, QStringList({"NUMERO_CAIXA", "PESO"}));
    EXPECT_EQ(rows.rows.size(), 2);
    // A key that doesn't exist gives an empty result, not an error.
    EXPECT_TRUE(
        db.queryNamed(QString::fromUtf8(kCaixas), {{QStringLiteral("ID_INVENTARIO_PRODUTO"), -1.0}})
            .rows.isEmpty());
}

TEST_F(ReportStatements, stockPreparationBlockRunsTheProcedure)
{
    // The block text has blanks before begin, before the closing parenthesis and after end, all of
    // which the translation has to accept.
    db.queryNamed(QString::fromUtf8(kPreparacao), {{QStringLiteral("id_inventario"), 1.0}});
    // The procedure leaves the inventory's number in a log table, which proves that the call ran
    // and that the named parameter reached it.
    EXPECT_EQ(db.value(QStringLiteral("select id_inventario from quela_pcp.estoque_fisico_log")),
              QVariant(1.0));
}

} // namespace
