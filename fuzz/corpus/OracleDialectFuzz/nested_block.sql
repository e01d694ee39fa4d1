BEGIN NULL; BEGIN quela.pkg.proc(1, 'x'); END; insert into t values('a;b'); END lbl;
