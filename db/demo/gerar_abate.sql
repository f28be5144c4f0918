-- Generator of slaughter days for demos, tests and benchmarks.
--
--   psql "$conn" -v ON_ERROR_STOP=1 -f db/demo/abate_demo.sql                 -- today's demo day
--   psql "$conn" -v ON_ERROR_STOP=1 -v dias=365 -v lotes=33 -f db/demo/abate_demo.sql
--                                                                             -- + a year of history (~250 000 animals)
--
-- This file only defines pg_temp.gerar_abate(p_data, p_dias_historico, p_lotes_dia, p_idioma) for
-- the current session (abate_demo.sql includes it and calls it; tests run it the same way).
-- It refuses a database that already holds slaughter records. What it builds:
--   * companies 1 and 2, their parameters (all five summary panels on), producers and agents,
--     one production line per company, species with minimum weights, typings (one of them
--     rendering), qualities, destinations, nomenclatures, weight classes covering 0-2000 kg,
--     the tare per species group and the weighing parameters;
--   * p_dias_historico week days before p_data: p_lotes_dia lots of 20-40 animals a day,
--     every half weighed and every lot closed;
--   * p_data: p_lotes_dia lots (at least 4); the first lot weighed, the second half-way, the
--     others classified and waiting (the queue), a few animals of the last lot not classified.
-- p_idioma names what the plant names (producers, species, typings, destinations, lines, classes)
-- as a plant of the station's language would: 1 Portuguese, 2 Spanish, 3 English.
-- Not created: the workstation's scale row (orvex_pcp.parametro_balanca).

-- The text of language `i` among one text per language.
CREATE FUNCTION pg_temp.gd_idioma(i integer, VARIADIC textos text[]) RETURNS text
LANGUAGE sql IMMUTABLE AS 'SELECT textos[CASE WHEN i BETWEEN 1 AND 3 THEN i ELSE 1 END]';

CREATE FUNCTION pg_temp.gerar_abate(p_data date, p_dias_historico integer DEFAULT 0, p_lotes_dia integer DEFAULT 8,
                                    p_idioma integer DEFAULT 1)
RETURNS bigint LANGUAGE plpgsql AS $$
DECLARE
  v_lotes integer := GREATEST(p_lotes_dia, 4);
  v_animais bigint;
BEGIN
  IF EXISTS (SELECT 1 FROM orvex_pec.registro_abate) THEN
    RAISE EXCEPTION 'A base já possui registros de abate; o gerador só preenche uma base vazia.';
  END IF;
  PERFORM setseed(0.42);

  INSERT INTO orvex_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc) VALUES
    (1, 'Frigorífico Demonstração Ltda', 'Frigo Demo', '12345678000195'),
    (2, 'Frigorífico Vale Verde S.A.', 'Vale Verde', '98765432000110')
  ON CONFLICT (codigo_empresa) DO NOTHING;

  INSERT INTO orvex_ven.layout_exp (id_layout_exp, ativo) VALUES (1, 1) ON CONFLICT DO NOTHING;
  INSERT INTO orvex_pec.parametros (codigo_empresa, tara_pesagem_carcaca, perc_desconto_acerto_preco,
      layout_etiqueta_classificacao, exibir_resumo_abate_destino, exibir_resumo_abate_peso,
      exibir_resumo_abate_especie, exibir_resumo_abate_sexo, exibir_resumo_abate_classif)
  SELECT codigo_empresa, 2.0, 0, 1, 1, 1, 1, 1, 1 FROM orvex_fis.empresa WHERE codigo_empresa IN (1, 2);

  INSERT INTO orvex_ven.entidade (id_entidade, nome)
  SELECT i, CASE WHEN i <= 3 THEN pg_temp.gd_idioma(p_idioma, 'Assessor ', 'Consignatario ', 'Agent ')
                 ELSE pg_temp.gd_idioma(p_idioma, 'Pecuarista ', 'Productor ', 'Producer ') END
            || (CASE p_idioma
                  WHEN 2 THEN ARRAY['Acosta','Bentancur','Cardozo','Da Silva','Etchevarren','Fernández','García','Hernández',
                                    'Irazábal','Larrañaga','Martínez','Núñez','Olivera','Pereira','Rodríguez','Suárez']
                  WHEN 3 THEN ARRAY['Anderson','Brennan','Campbell','Doyle','Elliott','Fitzgerald','Gallagher','Hughes',
                                    'Irwin','Johnston','Kelly','Lynch','Murphy','Nolan','O''Brien','Prendergast']
                  ELSE ARRAY['Almeida','Barbosa','Carvalho','Duarte','Esteves','Ferreira','Gomes','Hoffmann',
                             'Ignácio','Junqueira','Klein','Lacerda','Macedo','Nogueira','Oliveira','Prado'] END)[1 + i % 16]
            || ' ' || i
    FROM generate_series(1, 60) i;

  INSERT INTO orvex_pcp.linha_producao VALUES
    (1, 1, pg_temp.gd_idioma(p_idioma, 'Abate Bovinos', 'Faena Bovinos', 'Beef Kill')),
    (2, 2, pg_temp.gd_idioma(p_idioma, 'Abate Bovinos Vale Verde', 'Faena Bovinos Vale Verde', 'Vale Verde Beef Kill'));

  INSERT INTO orvex_pec.especie_gado VALUES
    (1, pg_temp.gd_idioma(p_idioma, 'Boi', 'Novillo', 'Steer'), 'M', 'D', 60, 1),
    (2, pg_temp.gd_idioma(p_idioma, 'Vaca', 'Vaca', 'Cow'), 'F', 'D', 50, 1),
    (3, pg_temp.gd_idioma(p_idioma, 'Novilha', 'Vaquillona', 'Heifer'), 'F', 'D', 40, 1),
    (4, pg_temp.gd_idioma(p_idioma, 'Touro', 'Toro', 'Bull'), 'M', 'D', 0, 1);
  INSERT INTO orvex_pec.tipificacao_gado VALUES
    (1, pg_temp.gd_idioma(p_idioma, 'Mercado Interno', 'Abasto', 'Domestic'), 'MI', 0, 0, 0),
    (2, pg_temp.gd_idioma(p_idioma, 'Exportação', 'Exportación', 'Export'), 'EX', 0, 0, 1),
    (3, pg_temp.gd_idioma(p_idioma, 'Cota Hilton', 'Cuota Hilton', 'Hilton Quota'), 'HI', 0, 0, 1),
    (4, pg_temp.gd_idioma(p_idioma, 'Graxaria', 'Decomiso', 'Condemned'), 'GX', 1, 0, 0);
  INSERT INTO orvex_pec.tipificacao_carcaca VALUES
    (1, pg_temp.gd_idioma(p_idioma, 'Carcaça Inteira', 'Res entera', 'Whole carcass')),
    (2, pg_temp.gd_idioma(p_idioma, 'Desossa', 'Desosado', 'Boning'));
  INSERT INTO orvex_pec.qualidade_carcaca VALUES
    (1, pg_temp.gd_idioma(p_idioma, 'Boa', 'Buena', 'Good')), (2, pg_temp.gd_idioma(p_idioma, 'Regular', 'Regular', 'Fair')),
    (3, pg_temp.gd_idioma(p_idioma, 'Contusão', 'Contusión', 'Bruised'));
  INSERT INTO orvex_pec.destino_abate VALUES
    (1, pg_temp.gd_idioma(p_idioma, 'Mercado Interno', 'Mercado interno', 'Domestic'), 'SIF'),
    (2, pg_temp.gd_idioma(p_idioma, 'União Europeia', 'Unión Europea', 'European Union'), 'UE'), (3, 'China', 'CN');
  INSERT INTO orvex_pec.nomenclatura_abate VALUES
    (1, pg_temp.gd_idioma(p_idioma, 'Linha A', 'Línea A', 'Line A')), (2, pg_temp.gd_idioma(p_idioma, 'Linha B', 'Línea B', 'Line B')),
    (3, pg_temp.gd_idioma(p_idioma, 'Linha C', 'Línea C', 'Line C'));

  -- Carcass totals per species and company, 0-2000 kg without gaps.
  INSERT INTO orvex_pec.classificacao_pesagem
    (id_classificacao_pesagem, descricao, peso_inicial, peso_final, codigo_empresa, id_especie_gado, renegociar, ativo)
  SELECT row_number() OVER (ORDER BY emp, esp, f.ini), f.descricao, f.ini, f.fim, emp, esp, f.reneg, 1
    FROM (VALUES (pg_temp.gd_idioma(p_idioma, 'Até 180 kg', 'Hasta 180 kg', 'Up to 180 kg'), 0, 180, 1),
                 (pg_temp.gd_idioma(p_idioma, '180 a 240 kg', '180 a 240 kg', '180 to 240 kg'), 180.0001, 240, 0),
                 (pg_temp.gd_idioma(p_idioma, '240 a 300 kg', '240 a 300 kg', '240 to 300 kg'), 240.0001, 300, 0),
                 (pg_temp.gd_idioma(p_idioma, '300 a 360 kg', '300 a 360 kg', '300 to 360 kg'), 300.0001, 360, 0),
                 (pg_temp.gd_idioma(p_idioma, 'Acima de 360 kg', 'Más de 360 kg', 'Over 360 kg'), 360.0001, 2000, 1))
         AS f(descricao, ini, fim, reneg)
   CROSS JOIN generate_series(1, 2) emp CROSS JOIN generate_series(1, 4) esp;

  INSERT INTO orvex_pec.tara_grupo_especie VALUES (1, 1, 2.5), (1, 2, 3.0);
  INSERT INTO orvex_pec.parametro_pesagem VALUES (1, 'K', 0, 0, 0, 0, 1, 1);
  INSERT INTO orvex_pec.parametro_pesagem_assessor VALUES (1, 1, 'P', 1, 0.5, 0, 0, 1, 1);

  -- Lots: week days of the history, then the demo day. One lot in five belongs to company 2.
  CREATE TEMP TABLE gd_lote ON COMMIT DROP AS
  SELECT row_number() OVER (ORDER BY d.dia, s.seq)::integer AS id_lote_abate, d.dia, s.seq,
         (d.dia = p_data) AS hoje, 20 + floor(random() * 21)::integer AS animais,
         CASE WHEN s.seq % 5 = 0 THEN 2 ELSE 1 END AS empresa
    FROM (SELECT p_data AS dia
          UNION ALL
          SELECT g::date FROM generate_series(p_data - p_dias_historico, p_data - 1, interval '1 day') g
           WHERE extract(isodow FROM g) < 6) d
   CROSS JOIN generate_series(1, v_lotes) s(seq);

  INSERT INTO orvex_pec.ordem_compra_gado
  SELECT id_lote_abate, 4 + (id_lote_abate * 7) % 57, 1 + id_lote_abate % 3, empresa, empresa FROM gd_lote;

  INSERT INTO orvex_pec.lote_abate
  SELECT id_lote_abate, to_char(dia, 'yymmdd') || '-' || lpad(seq::text, 2, '0'), seq, dia,
         CASE WHEN hoje THEN NULL ELSE dia + time '18:00' END, id_lote_abate, 1 + id_lote_abate % 3,
         0, 0
    FROM gd_lote;

  -- Two pens per lot.
  INSERT INTO orvex_pec.lote_abate_curral (id_lote_abate, id_curral, quantidade)
  SELECT id_lote_abate, 1, animais / 2 FROM gd_lote
  UNION ALL
  SELECT id_lote_abate, 2, animais - animais / 2 FROM gd_lote;

  -- Animals in slaughter order; state of the demo day by lot: 1 weighed, 2 half-way,
  -- the others waiting, the last five animals of the last lot not yet classified.
  CREATE TEMP TABLE gd_animal ON COMMIT DROP AS
  SELECT a.*,
         CASE WHEN NOT a.hoje OR a.seq = 1 THEN 2 WHEN a.seq = 2 AND a.n <= a.animais / 2 THEN 2 ELSE 0 END AS pesadas,
         NOT (a.hoje AND a.seq = v_lotes AND a.n > a.animais - 5) AS classificado
    FROM (SELECT l.id_lote_abate, l.dia, l.seq, l.hoje, l.animais, l.empresa, n,
                 row_number() OVER (ORDER BY l.id_lote_abate, n) AS id_registro_abate,
                 row_number() OVER (PARTITION BY l.dia ORDER BY l.seq, n)::integer AS sequencia_abate,
                 1 + floor(random() * 4)::integer AS especie,
                 CASE WHEN random() < 0.03 THEN 4 ELSE 1 + floor(random() * 3)::integer END AS tipificacao,
                 1 + floor(random() * 3)::integer AS qualidade,
                 1 + floor(random() * 3)::integer AS nomenclatura,
                 round((115 + random() * 50)::numeric, 1) AS peso1,
                 round((115 + random() * 50)::numeric, 1) AS peso2
            FROM gd_lote l CROSS JOIN LATERAL generate_series(1, l.animais) n) a;

  INSERT INTO orvex_pec.registro_abate
    (id_registro_abate, id_lote_abate, data_abate, codigo_empresa, sequencia_abate, id_carcaca_pesagem,
     data_pesagem_banda_a, data_pesagem_banda_b, classificado, classificado_banda_b, data_classificacao,
     id_especie, id_tipificacao, id_qualidade, id_tipificacao_carcaca, id_idade, sexo, cracha, id_nomenclatura_abate)
  SELECT id_registro_abate, id_lote_abate, dia, empresa, sequencia_abate,
         CASE WHEN pesadas > 0 THEN id_registro_abate END,
         CASE WHEN pesadas > 0 THEN dia + time '06:05' + sequencia_abate * interval '40 seconds' END,
         CASE WHEN pesadas > 1 THEN dia + time '06:05' + sequencia_abate * interval '40 seconds' + interval '20 seconds' END,
         CASE WHEN classificado THEN 1 ELSE 0 END, CASE WHEN classificado THEN 1 ELSE 0 END,
         CASE WHEN classificado THEN dia + time '06:00' + sequencia_abate * interval '40 seconds' END,
         especie, tipificacao, qualidade, 1, 1 + sequencia_abate % 4,
         CASE WHEN especie IN (1, 4) THEN 'M' ELSE 'F' END,
         lpad((sequencia_abate % 10000)::text, 4, '0') || to_char(dia, 'ddmmyy') || lpad(empresa::text, 2, '0'),
         nomenclatura
    FROM gd_animal;

  INSERT INTO orvex_pec.carcaca_pesagem
    (id_carcaca_pesagem, id_lote_abate, id_especie_gado, carcaca1, carcaca2, peso1, peso2, tara, nome_terminal,
     id_classificacao_pesagem, percentual_desconto_peso, id_tipificacao_gado, id_tipificacao_gado_b,
     id_qualidade_carcaca, id_qualidade_carcaca_b, id_tipificacao_carcaca, id_idade, impresso, local_pesagem_dif)
  SELECT a.id_registro_abate, a.id_lote_abate, a.especie, 2 * a.n - 1, CASE WHEN a.pesadas > 1 THEN 2 * a.n ELSE 0 END,
         a.peso1, CASE WHEN a.pesadas > 1 THEN a.peso2 ELSE 0 END, 2.5, 'BALANCA01',
         cl.id_classificacao_pesagem, 0, a.tipificacao, a.tipificacao, a.qualidade, a.qualidade, 1, 1, 1, 'B'
    FROM gd_animal a
    JOIN orvex_pec.classificacao_pesagem cl
      ON cl.codigo_empresa = a.empresa AND cl.id_especie_gado = a.especie AND cl.ativo = 1
     AND a.peso1 + CASE WHEN a.pesadas > 1 THEN a.peso2 ELSE 0 END BETWEEN cl.peso_inicial AND cl.peso_final
   WHERE a.pesadas > 0;

  PERFORM setval('orvex_pec.sq_carcaca_pesagem', (SELECT COALESCE(MAX(id_carcaca_pesagem), 0) + 1 FROM orvex_pec.carcaca_pesagem), false);
  SELECT count(*) INTO v_animais FROM gd_animal;
  RETURN v_animais;
END $$;
