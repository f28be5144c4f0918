-- Companies 101 .. 100 + :estacoes, each a copy of company 1's parameters, weight classes, tare,
-- production line and today's lots with every half still to weigh: one queue of its own for each
-- station of bench_stations, on a server that holds the history of the others.
--   psql "$conn" -v ON_ERROR_STOP=1 -v estacoes=16 -f bench/stations_seed.sql
CREATE TEMP TABLE pa_empresas AS SELECT k, 100 + k AS empresa FROM generate_series(1, :estacoes) k;

-- Copies the rows of `tabela` that `filtro` keeps once per company of pa_empresas, changed by
-- `ajuste` (an UPDATE's SET list that may use k and nova_empresa).
CREATE FUNCTION pg_temp.copia(tabela text, filtro text, ajuste text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  EXECUTE format('CREATE TEMP TABLE pa_copia AS SELECT t.*, e.k, e.empresa AS nova_empresa FROM %s t CROSS JOIN pa_empresas e WHERE %s',
                 tabela, filtro);
  EXECUTE 'UPDATE pa_copia SET ' || ajuste;
  ALTER TABLE pa_copia DROP COLUMN k, DROP COLUMN nova_empresa;
  EXECUTE format('INSERT INTO %s SELECT * FROM pa_copia', tabela);
  DROP TABLE pa_copia;
END $$;

INSERT INTO orvex_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc)
SELECT empresa, 'Estação ' || k, 'Estação ' || k, lpad(empresa::text, 14, '0') FROM pa_empresas;

CREATE TEMP TABLE pa_lotes_hoje AS
SELECT l.id_lote_abate, l.id_ordem_compra_gado
  FROM orvex_pec.lote_abate l JOIN orvex_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
 WHERE l.data >= CURRENT_DATE AND o.codigo_empresa = 1;

SELECT pg_temp.copia('orvex_pec.parametros', 't.codigo_empresa = 1', 'codigo_empresa = nova_empresa');
SELECT pg_temp.copia('orvex_pec.tara_grupo_especie', 't.codigo_empresa = 1', 'codigo_empresa = nova_empresa');
SELECT pg_temp.copia('orvex_pec.classificacao_pesagem', 't.codigo_empresa = 1',
                     'codigo_empresa = nova_empresa, id_classificacao_pesagem = id_classificacao_pesagem + k * 1000');
SELECT pg_temp.copia('orvex_pcp.linha_producao', 't.codigo_empresa = 1',
                     'codigo_empresa = nova_empresa, id_linha_producao = id_linha_producao + k * 1000');
SELECT pg_temp.copia('orvex_pec.ordem_compra_gado', 't.id_ordem_compra_gado IN (SELECT id_ordem_compra_gado FROM pa_lotes_hoje)',
                     'codigo_empresa = nova_empresa, id_ordem_compra_gado = id_ordem_compra_gado + k * 1000000,'
                     ' id_linha_producao = id_linha_producao + k * 1000');
SELECT pg_temp.copia('orvex_pec.lote_abate', 't.id_lote_abate IN (SELECT id_lote_abate FROM pa_lotes_hoje)',
                     'id_lote_abate = id_lote_abate + k * 1000000, id_ordem_compra_gado = id_ordem_compra_gado + k * 1000000');
SELECT pg_temp.copia('orvex_pec.lote_abate_curral', 't.id_lote_abate IN (SELECT id_lote_abate FROM pa_lotes_hoje)',
                     'id_lote_abate = id_lote_abate + k * 1000000, id_lote_abate_curral = id_lote_abate_curral + k * 1000000');
SELECT pg_temp.copia('orvex_pec.registro_abate', 't.id_lote_abate IN (SELECT id_lote_abate FROM pa_lotes_hoje)',
                     'codigo_empresa = nova_empresa, id_registro_abate = id_registro_abate + k * 100000000::bigint,'
                     ' id_lote_abate = id_lote_abate + k * 1000000, id_carcaca_pesagem = NULL, data_pesagem_banda_a = NULL,'
                     ' data_pesagem_banda_b = NULL, ordem_pesagem_banda_a = NULL, ordem_pesagem_banda_b = NULL');
ANALYZE;
SELECT count(*) AS "halves waiting per station" FROM orvex_pec.registro_abate r
 WHERE r.data_abate = CURRENT_DATE AND r.codigo_empresa = 101 AND r.classificado = 1;
