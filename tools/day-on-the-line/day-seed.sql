-- A slaughter day for the day-on-the-line rig: company 1 with one weight class covering every
-- weight, today's lots of 40 animals, every animal classified (both halves in the queue, in
-- slaughter order). The workstation, its printer and the traceability service come from
-- db/demo/estacao_demo.sql, run after this file.
--   psql "$conn" -v ON_ERROR_STOP=1 -v animais=400 -f day-seed.sql
INSERT INTO orvex_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc)
VALUES (1, 'Frigorífico Dia de Linha Ltda', 'Dia de Linha', '12345678000195');
INSERT INTO orvex_ven.layout_exp (id_layout_exp, ativo) VALUES (1, 1);
INSERT INTO orvex_pec.parametros (codigo_empresa, tara_pesagem_carcaca, perc_desconto_acerto_preco, layout_etiqueta_classificacao)
VALUES (1, 2.0, 0, 1);
INSERT INTO orvex_ven.entidade (id_entidade, nome) VALUES (1, 'Pecuarista Almeida');
INSERT INTO orvex_pcp.linha_producao VALUES (1, 1, 'Abate Bovinos');
INSERT INTO orvex_pec.especie_gado VALUES (1, 'Boi', 'M', 'D', 60, 1);
INSERT INTO orvex_pec.tipificacao_gado VALUES (1, 'Mercado Interno', 'MI', 0, 0, 0);
INSERT INTO orvex_pec.tipificacao_carcaca VALUES (1, 'Carcaça Inteira');
INSERT INTO orvex_pec.qualidade_carcaca VALUES (1, 'Boa');
INSERT INTO orvex_pec.destino_abate VALUES (1, 'Mercado Interno', 'SIF');
INSERT INTO orvex_pec.classificacao_pesagem
  (id_classificacao_pesagem, descricao, peso_inicial, peso_final, codigo_empresa, id_especie_gado, renegociar, ativo)
VALUES (1, 'Todas', 0, 2000, 1, 1, 0, 1);
INSERT INTO orvex_pec.tara_grupo_especie VALUES (1, 1, 2.5);

CREATE TEMP TABLE dia_lote AS
SELECT l AS id_lote_abate, least(40, :animais - (l - 1) * 40) AS animais
  FROM generate_series(1, (:animais + 39) / 40) l;
INSERT INTO orvex_pec.ordem_compra_gado SELECT id_lote_abate, 1, NULL, 1, 1 FROM dia_lote;
INSERT INTO orvex_pec.lote_abate
SELECT id_lote_abate, to_char(current_date, 'yymmdd') || '-' || lpad(id_lote_abate::text, 2, '0'), id_lote_abate, current_date,
       NULL, id_lote_abate, 1, 0, 0
  FROM dia_lote;
INSERT INTO orvex_pec.lote_abate_curral (id_lote_abate, id_curral, quantidade) SELECT id_lote_abate, 1, animais FROM dia_lote;
INSERT INTO orvex_pec.registro_abate
  (id_registro_abate, id_lote_abate, data_abate, codigo_empresa, sequencia_abate, classificado, classificado_banda_b,
   data_classificacao, id_especie, id_tipificacao, id_qualidade, id_tipificacao_carcaca, id_idade, sexo, cracha)
SELECT s, 1 + (s - 1) / 40, current_date, 1, s, 1, 1, current_date + time '05:00' + s * interval '10 seconds', 1, 1, 1, 1, 1, 'M',
       lpad(s::text, 4, '0') || to_char(current_date, 'ddmmyy') || '01'
  FROM generate_series(1, :animais) s;
ANALYZE;
