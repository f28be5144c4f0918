-- The demo workstation BALANCA01 of company 1: a generic rail scale on a TCP port (scale-sim),
-- the carcass label on a raw TCP printer (printer-sink) and the ECOTRACE integration (ecotrace-sim).
--   psql "$conn" -v ON_ERROR_STOP=1 -v porta_balanca=47001 -v impressora=127.0.0.1:49100 \
--        -v url_ecotrace=http://127.0.0.1:48080 -f db/demo/estacao_demo.sql
-- Re-running replaces the rows it wrote.
BEGIN;
DELETE FROM orvex_pcp.parametro_balanca_item WHERE id_parametro_balanca = 901;
DELETE FROM orvex_pcp.parametro_balanca WHERE id_parametro_balanca = 901;
DELETE FROM orvex_pcp.balanca WHERE id_balanca = 901;
DELETE FROM orvex_mat.integracao_recurso WHERE id_integracao_api = 901;
DELETE FROM orvex_mat.integracao_api WHERE id_integracao_api = 901;

INSERT INTO orvex_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (901, 'Trilho genérica', 'G');
-- Frames: STX, 'E' stable / 'O' moving, 7 digits with one decimal, " kg" CR LF (13 characters after STX).
INSERT INTO orvex_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, id_balanca, porta, terminal_dif,
    numero_decimais, intervalo_peso, sleep, tamanho_string, inicio_string, posicoes_peso, posicoes_estab, caracter_estab,
    utiliza_estabilizacao_balanca, porta_impressora_1, porta_impressora_2, resolucao_impressora_zebra)
VALUES (901, 1, 'BALANCA01', 901, 'COM1', 0, 1, 1, 0, 7, 2, 2, 1, 'E', 1, :'impressora', :'impressora', '1');
INSERT INTO orvex_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao, comunicacao, ip, ip_porta,
    tamanho_buffer, numero_decimais, intervalo_peso, sleep, tamanho_string, inicio_string, posicoes_peso, posicoes_estab, caracter_estab,
    utiliza_estabilizacao_balanca)
VALUES (901, 901, 901, 1, 'I', '127.0.0.1', :porta_balanca, 13, 1, 1, 0, 7, 2, 2, 1, 'E', 1);

-- One carcass label per half, printed as soon as the half is recorded.
DELETE FROM orvex_ven.layout_exp WHERE id_layout_exp = 902;
INSERT INTO orvex_ven.layout_exp (id_layout_exp, descricao, novo_layout, ativo, sql, layout_etiqueta) VALUES (902, 'Etiqueta de carcaça', 1, 1,
'SELECT l.numero_lote AS lote, r.sequencia_abate AS seq, CASE WHEN :BANDA = 1 THEN ''A'' ELSE ''B'' END AS banda,
        to_char(CASE WHEN :BANDA = 1 THEN c.peso1 ELSE c.peso2 END, ''FM9990.0'') AS peso, e.descricao AS especie,
        to_char(r.data_abate, ''DD/MM/YYYY'') AS data, r.cracha
   FROM orvex_pec.carcaca_pesagem c
   JOIN orvex_pec.registro_abate r ON r.id_carcaca_pesagem = c.id_carcaca_pesagem
   JOIN orvex_pec.lote_abate l ON l.id_lote_abate = c.id_lote_abate
   JOIN orvex_pec.especie_gado e ON e.id_especie_gado = c.id_especie_gado
  WHERE c.id_carcaca_pesagem = :ID_CARCACA_PESAGEM',
'^XA^CI28^PW812^LL609
^FO30,30^A0N,40,40^FDFrigorífico Demonstração^FS
^FO30,90^A0N,34,34^FDLote <<LOTE>>  Seq. <<SEQ>>  Banda <<BANDA>>^FS
^FO30,140^A0N,30,30^FD<<ESPECIE>>  Abate <<DATA>>^FS
^FO30,200^A0N,110,110^FD<<PESO>> kg^FS
^FO30,340^BY3^BCN,120,Y,N,N^FD<<CRACHA>><<BANDA>>^FS
^XZ');
UPDATE orvex_pec.parametros SET etq_abate_sem_rastreabilidade = 1, utiliza_etiquetas_simultaneas = 0,
       id_layout_etq_abate = 902, porta_impressao_etq_abate = :'impressora'
 WHERE codigo_empresa = 1;

-- Traceability service.
INSERT INTO orvex_mat.integracao_api VALUES (901, 'ECOTRACE', 'balanca@frigodemo.com.br', 'demo-ecotrace', :'url_ecotrace');
INSERT INTO orvex_mat.integracao_recurso
SELECT 9010 + n, 901, nome, :'url_ecotrace' || '/Ecotrace/' || nome
  FROM unnest(ARRAY['AtualizaPeso', 'AtualizaPesoResgate', 'CancelaPeso', 'CancelaPesoMorto', 'EnviaClassificacaoAbate',
                    'EnviaCorrelacionamentoAbate', 'EscalaAbate', 'SolicitaCodigoBarras']) WITH ORDINALITY AS r(nome, n);
COMMIT;
