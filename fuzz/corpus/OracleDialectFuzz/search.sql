SELECT * FROM (
SELECT * FROM quela_ven.produto
)
/* Clausula WHERE */
WHERE Upper("DESCRICAO") LIKE '%PICANHA%' 
/* Clausula ORDER BY */
ORDER BY "DESCRICAO"
