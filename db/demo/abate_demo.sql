-- A demo slaughter day (today, by the server's clock), optionally with history for benchmarks.
--   psql "$conn" -v ON_ERROR_STOP=1 -f db/demo/abate_demo.sql
--   psql "$conn" -v ON_ERROR_STOP=1 -v dias=365 -v lotes=33 -f db/demo/abate_demo.sql   (~250 000 animals)
-- Variables: dias = calendar days of history before today (week days only get lots), default 0;
-- lotes = lots per day, default 8; idioma = the language the plant names things in (1 Portuguese,
-- 2 Spanish, 3 English), default 1. See gerar_abate.sql for what is generated.
\if :{?dias}
\else
  \set dias 0
\endif
\if :{?lotes}
\else
  \set lotes 8
\endif
\if :{?idioma}
\else
  \set idioma 1
\endif
\ir gerar_abate.sql
SELECT pg_temp.gerar_abate(CURRENT_DATE, :dias, :lotes, :idioma) AS animais_gerados;
ANALYZE;
