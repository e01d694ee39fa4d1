select a.nome || ' - ' || b.x, 'it''s' from t a where upper(a.nome) not like 'PIC%' escape '\\' and b.y = ? -- note
/* block */
