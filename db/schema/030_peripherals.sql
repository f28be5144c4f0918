-- Peripheral parameters of the workstations: scale models, the station row (scale, readers,
-- pH reader, classification instrument, label printers) and the scale items that refine it.

CREATE SEQUENCE IF NOT EXISTS orvex_pcp.sq_balanca;
CREATE SEQUENCE IF NOT EXISTS orvex_pcp.sq_parametro_balanca;
CREATE SEQUENCE IF NOT EXISTS orvex_pcp.sq_parametro_balanca_item;

-- Scale models: defaults an item falls back to.
CREATE TABLE orvex_pcp.balanca (
  id_balanca                 integer PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_balanca'),
  nome_modelo_balanca        varchar(100),
  rotina                     varchar(10),
  forma_envio_peso           integer,
  posicao_inicio_seq_pesagem integer,
  tamanho_seq_pesagem        integer
);

-- One row per station and company.
CREATE TABLE orvex_pcp.parametro_balanca (
  id_parametro_balanca           integer PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_parametro_balanca'),
  codigo_empresa                 integer NOT NULL,
  estacao                        varchar(60) NOT NULL,
  id_balanca                     integer REFERENCES orvex_pcp.balanca (id_balanca),
  balanca                        varchar(100),
  -- scale (an item may override each of these)
  armazena_buffer                integer,
  bits_dados                     integer,
  bits_parada                    numeric(3,1),
  bits_segundos                  integer,
  caracter_estab                 varchar(10),
  caracter_zerada                varchar(10),
  casas_decimais_arredonda_peso  integer,
  controle_fluxo                 varchar(20),
  fim_string                     integer,
  inicio_string                  integer,
  intervalo_peso                 integer,
  mascara_string_peso            varchar(60),
  numero_decimais                integer,
  paridade                       varchar(20),
  porta                          varchar(100),
  posicoes_estab                 integer,
  posicoes_peso                  integer,
  quantidade_verificacao_peso    integer,
  sleep                          integer,
  tamanho_string                 integer,
  utiliza_estabilizacao_balanca  integer,
  variacao_verificacao_peso      numeric,
  utiliza_estabilizacao_balancao integer,
  -- reader 1
  porta_leitor                   varchar(100),
  tipo_leitor                    varchar(30),
  string_inicio_leitor           varchar(30),
  string_fim_leitor              varchar(30),
  bits_segundos_leitor           integer,
  bits_dados_leitor              integer,
  bits_parada_leitor             numeric(3,1),
  paridade_leitor                varchar(20),
  controle_fluxo_leitor          varchar(20),
  enviar_feedback_leitor_serial  integer,
  -- reader 2
  ativa_leitor_2                 integer,
  porta_leitor_2                 varchar(100),
  tipo_leitor_2                  varchar(30),
  string_inicio_leitor_2         varchar(30),
  string_fim_leitor_2            varchar(30),
  bits_segundos_leitor_2         integer,
  bits_dados_leitor_2            integer,
  bits_parada_leitor_2           numeric(3,1),
  paridade_leitor_2              varchar(20),
  controle_fluxo_leitor_2        varchar(20),
  env_feedback_leitor_serial_2   integer,
  tamanho_string_leitor_2        integer,
  -- pH reader
  utiliza_leitor_ph              integer,
  porta_leitor_ph                varchar(100),
  tipo_leitor_ph                 varchar(30),
  bits_segundos_leitor_ph        integer,
  bits_dados_leitor_ph           integer,
  bits_parada_leitor_ph          numeric(3,1),
  paridade_leitor_ph             varchar(20),
  controle_fluxo_leitor_ph       varchar(20),
  string_inicio_leitor_ph        varchar(30),
  string_fim_leitor_ph           varchar(30),
  tamanho_medicao_ph             integer,
  posicao_inicio_medicao_ph      integer,
  numero_decimais_medicao_ph     integer,
  tamanho_string_leitor_ph       integer,
  -- station switches and label printers
  usa_spool_impressao_etiqueta   integer,
  terminal_sem_porta_serial      integer,
  utiliza_rfid                   integer,
  trocar_prod_balanca_zerada     integer,
  porta_impressora_1             varchar(200),
  porta_impressora_2             varchar(200),
  resolucao_impressora_zebra     varchar(2),
  terminal_dif                   integer,
  -- carcass classification instrument
  equip_clas_utiliza             integer,
  equip_clas_confirmacao_auto    integer,
  equip_clas_carc_ini_str        varchar(30),
  equip_clas_carc_fim_str        varchar(30),
  equip_clas_porta               varchar(100),
  equip_clas_bits_segundos       integer,
  equip_clas_bits_dados          integer,
  equip_clas_bits_parada         numeric(3,1),
  equip_clas_paridade            varchar(20),
  equip_clas_controle_fluxo      varchar(20),
  equip_clas_inicio_toucinho     integer,
  equip_clas_tamanho_toucinho    integer,
  equip_clas_inicio_lombo        integer,
  equip_clas_tamanho_lombo       integer,
  equip_clas_inicio_pcm          integer,
  equip_clas_tamanho_pcm         integer
);
-- The station's own row is looked up by name and company; label queries match the name upper-cased.
CREATE INDEX parametro_balanca_estacao ON orvex_pcp.parametro_balanca (estacao, codigo_empresa);
CREATE INDEX parametro_balanca_estacao_upper ON orvex_pcp.parametro_balanca (upper(estacao));
CREATE INDEX parametro_balanca_id_balanca ON orvex_pcp.parametro_balanca (id_balanca);

-- Scale items of a station: each overrides the station's scale settings; PADRAO marks the default.
CREATE TABLE orvex_pcp.parametro_balanca_item (
  id_parametro_balanca_item     integer PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_parametro_balanca_item'),
  id_parametro_balanca          integer NOT NULL REFERENCES orvex_pcp.parametro_balanca (id_parametro_balanca),
  id_balanca                    integer REFERENCES orvex_pcp.balanca (id_balanca),
  padrao                        integer,
  armazena_buffer               integer,
  bits_dados                    integer,
  bits_parada                   numeric(3,1),
  bits_segundos                 integer,
  caracter_estab                varchar(10),
  caracter_zerada               varchar(10),
  casas_decimais_arredonda_peso integer,
  controle_fluxo                varchar(20),
  fim_string                    integer,
  inicio_string                 integer,
  intervalo_peso                integer,
  mascara_string_peso           varchar(60),
  numero_decimais               integer,
  paridade                      varchar(20),
  porta                         varchar(100),
  posicoes_estab                integer,
  posicoes_peso                 integer,
  quantidade_verificacao_peso   integer,
  sleep                         integer,
  tamanho_string                integer,
  utiliza_estabilizacao_balanca integer,
  variacao_verificacao_peso     numeric,
  forma_envio_peso              integer,
  posicao_inicio_seq_pesagem    integer,
  tamanho_seq_pesagem           integer,
  tamanho_buffer                integer,
  comando_leitura_balanca       integer,
  protocolo_captura_peso        integer,
  comunicacao                   varchar(1),
  detectar_porta_serial         integer,
  ip                            varchar(100),
  ip_porta                      integer
);
CREATE INDEX parametro_balanca_item_parametro ON orvex_pcp.parametro_balanca_item (id_parametro_balanca, padrao);
CREATE INDEX parametro_balanca_item_balanca ON orvex_pcp.parametro_balanca_item (id_balanca);
