select z.*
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
 )t )z order by descricao
