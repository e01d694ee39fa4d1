select trunc(sysdate) - 1 d, 1 from dual x, (select 'a' from dual) y
