-- Slaughter weighing: animals, lots, purchase orders, carcass rows and the lookups the station
-- reads, the company and weighing parameters, the scale log, and the lot head-count routine.
-- Every query path of the station has an index here (slaughter date, lot, carcass id, ...).

-- Producers, agents and other parties.
CREATE TABLE orvex_ven.entidade (
  id_entidade integer PRIMARY KEY,
  nome        varchar(150) NOT NULL
);

CREATE TABLE orvex_pcp.linha_producao (
  id_linha_producao integer PRIMARY KEY,
  codigo_empresa    integer NOT NULL REFERENCES orvex_fis.empresa,
  descricao         varchar(100)
);

-- Label layouts; the label tables add their own columns.
CREATE TABLE orvex_ven.layout_exp (
  id_layout_exp integer PRIMARY KEY,
  ativo         integer NOT NULL DEFAULT 1
);

-- Lookups -------------------------------------------------------------------------------------

CREATE TABLE orvex_pec.especie_gado (
  id_especie_gado  integer PRIMARY KEY,
  descricao        varchar(100) NOT NULL,
  sexo             varchar(1),
  pesagem          varchar(1),        -- 'U': single weighing, the whole carcass is one head
  peso_minimo      numeric NOT NULL DEFAULT 0,
  id_grupo_especie integer
);

CREATE TABLE orvex_pec.tipificacao_gado (
  id_tipificacao_gado   integer PRIMARY KEY,
  descricao             varchar(100) NOT NULL,
  sigla                 varchar(10),
  graxaria              integer,      -- 1: the half goes to rendering
  pesagem_carcaca_dif   integer,      -- 1: the half counts as weighed even without weight
  gera_quarteio_virtual integer
);

CREATE TABLE orvex_pec.tipificacao_carcaca (
  id_tipificacao_carcaca integer PRIMARY KEY,
  descricao              varchar(100) NOT NULL
);

CREATE TABLE orvex_pec.qualidade_carcaca (
  id_qualidade_carcaca integer PRIMARY KEY,
  descricao            varchar(100) NOT NULL
);

CREATE TABLE orvex_pec.destino_abate (
  id_destino_abate integer PRIMARY KEY,
  descricao        varchar(100),
  sigla            varchar(20)
);

CREATE TABLE orvex_pec.nomenclatura_abate (
  id_nomenclatura_abate integer PRIMARY KEY,
  nomenclatura          varchar(100) NOT NULL
);

CREATE TABLE orvex_pec.classificacao_pesagem (
  id_classificacao_pesagem integer PRIMARY KEY,
  descricao                varchar(100) NOT NULL,
  peso_inicial             numeric NOT NULL,
  peso_final               numeric NOT NULL,
  codigo_empresa           integer NOT NULL REFERENCES orvex_fis.empresa,
  id_especie_gado          integer NOT NULL REFERENCES orvex_pec.especie_gado,
  renegociar               integer NOT NULL DEFAULT 0,
  ativo                    integer NOT NULL DEFAULT 1
);
-- Weight class of a total weight (species, company, active, range).
CREATE INDEX classificacao_pesagem_faixa
  ON orvex_pec.classificacao_pesagem (id_especie_gado, codigo_empresa, peso_inicial, peso_final)
  WHERE ativo = 1;

-- Parameters ----------------------------------------------------------------------------------

CREATE TABLE orvex_pec.parametros (
  codigo_empresa                 integer PRIMARY KEY REFERENCES orvex_fis.empresa,
  modo_classificacao_final       integer NOT NULL DEFAULT 0,
  tara_pesagem_carcaca           numeric NOT NULL DEFAULT 0,
  utiliza_desconto_default_preco integer NOT NULL DEFAULT 0,
  perc_desconto_acerto_preco     numeric NOT NULL DEFAULT 0,
  etq_abate_sem_rastreabilidade  integer NOT NULL DEFAULT 0,
  local_imp_etq_rastreabilidade  integer NOT NULL DEFAULT 0,
  utiliza_etiquetas_simultaneas  integer NOT NULL DEFAULT 0,
  id_layout_etq_abate            integer,
  porta_impressao_etq_abate      varchar(200),
  layout_etiqueta_classificacao  integer REFERENCES orvex_ven.layout_exp,
  imprimir_p1_traseiro           integer NOT NULL DEFAULT 0,
  imprimir_p1_ponta_agulha       integer NOT NULL DEFAULT 0,
  imprimir_p1_dianteiro          integer NOT NULL DEFAULT 0,
  imprimir_p2_traseiro           integer NOT NULL DEFAULT 0,
  imprimir_p2_ponta_agulha       integer NOT NULL DEFAULT 0,
  imprimir_p2_dianteiro          integer NOT NULL DEFAULT 0,
  exibir_resumo_abate_destino    integer NOT NULL DEFAULT 0,
  exibir_resumo_abate_peso       integer NOT NULL DEFAULT 0,
  exibir_resumo_abate_especie    integer NOT NULL DEFAULT 0,
  exibir_resumo_abate_sexo       integer NOT NULL DEFAULT 0,
  exibir_resumo_abate_classif    integer NOT NULL DEFAULT 0,
  -- read along with the others, not used by the station
  media                          numeric,
  codigo_almoxarifado_padrao     integer,
  codigo_tipo_movimentacao       integer,
  utiliza_end_class_final        integer NOT NULL DEFAULT 0,
  grava_dados_porta              integer NOT NULL DEFAULT 0,
  imprime_romaneio_final         integer NOT NULL DEFAULT 0,
  aguarda_estabilizacao          integer NOT NULL DEFAULT 0,
  quando_imp_etq_carcaca_abate   integer NOT NULL DEFAULT 0,
  utiliza_class_auto_carcaca     integer NOT NULL DEFAULT 0,
  utiliza_desclassificacao_banda integer NOT NULL DEFAULT 0,  -- 1: half B is classified on its own
  exibir_carcaca_fora_sequencia  integer NOT NULL DEFAULT 0
);

CREATE TABLE orvex_pec.parametro_pesagem (
  id_parametro_pesagem integer PRIMARY KEY,
  tipo_fator           varchar(1),   -- 'K', 'P' or 'A'
  fator                integer,
  k                    numeric,
  fator_macho          numeric,
  fator_femea          numeric,
  ativo                integer NOT NULL DEFAULT 1,
  habilita_processo    integer NOT NULL DEFAULT 1
);

CREATE TABLE orvex_pec.parametro_pesagem_assessor (
  id_parametro_pesagem_assessor integer PRIMARY KEY,
  id_entidade                   integer NOT NULL REFERENCES orvex_ven.entidade,
  tipo_fator                    varchar(1),
  fator                         integer,
  k                             numeric,
  fator_macho                   numeric,
  fator_femea                   numeric,
  ativo                         integer NOT NULL DEFAULT 1,
  habilita_processo             integer NOT NULL DEFAULT 1
);
CREATE INDEX parametro_pesagem_assessor_entidade ON orvex_pec.parametro_pesagem_assessor (id_entidade);

CREATE TABLE orvex_pec.tara_grupo_especie (
  id_grupo_especie integer NOT NULL,
  codigo_empresa   integer NOT NULL REFERENCES orvex_fis.empresa,
  tara             numeric NOT NULL,
  PRIMARY KEY (id_grupo_especie, codigo_empresa)
);

-- Purchase orders, lots, animals --------------------------------------------------------------

CREATE TABLE orvex_pec.ordem_compra_gado (
  id_ordem_compra_gado     integer PRIMARY KEY,
  id_entidade_proprietario integer NOT NULL REFERENCES orvex_ven.entidade,
  id_entidade_acessor      integer REFERENCES orvex_ven.entidade,
  codigo_empresa           integer NOT NULL REFERENCES orvex_fis.empresa,
  id_linha_producao        integer REFERENCES orvex_pcp.linha_producao
);
CREATE INDEX ordem_compra_gado_linha ON orvex_pec.ordem_compra_gado (id_linha_producao);
CREATE INDEX ordem_compra_gado_empresa ON orvex_pec.ordem_compra_gado (codigo_empresa);

CREATE TABLE orvex_pec.lote_abate (
  id_lote_abate        integer PRIMARY KEY,
  numero_lote          varchar(30) NOT NULL,
  sequencia            integer NOT NULL,
  data                 timestamp(0) NOT NULL,
  data_encerramento    timestamp(0),
  id_ordem_compra_gado integer NOT NULL REFERENCES orvex_pec.ordem_compra_gado,
  id_destino_abate     integer REFERENCES orvex_pec.destino_abate,
  qtde_graxa_boi       numeric,
  qtde_graxa_vaca      numeric
);
-- Open lots of the day; lots of a date for the day summary.
CREATE INDEX lote_abate_data ON orvex_pec.lote_abate (data, id_ordem_compra_gado);
CREATE INDEX lote_abate_ordem ON orvex_pec.lote_abate (id_ordem_compra_gado);

CREATE TABLE orvex_pec.lote_abate_curral (
  id_lote_abate_curral integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  id_lote_abate        integer NOT NULL REFERENCES orvex_pec.lote_abate,
  id_curral            integer,
  quantidade           integer NOT NULL DEFAULT 0
);
CREATE INDEX lote_abate_curral_lote ON orvex_pec.lote_abate_curral (id_lote_abate) INCLUDE (quantidade);

-- One row per weighed carcass (both halves). No foreign key from the animal's link: a reversal
-- deletes the row and leaves the animal's link in place until the half is weighed again.
CREATE SEQUENCE orvex_pec.sq_carcaca_pesagem;

CREATE TABLE orvex_pec.carcaca_pesagem (
  id_carcaca_pesagem         bigint PRIMARY KEY,
  id_lote_abate              integer NOT NULL REFERENCES orvex_pec.lote_abate,
  id_especie_gado            integer REFERENCES orvex_pec.especie_gado,
  carcaca1                   integer NOT NULL DEFAULT 0,
  carcaca2                   integer NOT NULL DEFAULT 0,
  peso1                      numeric NOT NULL DEFAULT 0,
  peso2                      numeric NOT NULL DEFAULT 0,
  sequencia1                 numeric NOT NULL DEFAULT 0,
  sequencia2                 numeric NOT NULL DEFAULT 0,
  tara                       numeric,
  nome_terminal              varchar(60),
  id_classificacao_pesagem   integer REFERENCES orvex_pec.classificacao_pesagem,
  percentual_desconto_peso   numeric,
  id_tipificacao_gado        integer REFERENCES orvex_pec.tipificacao_gado,
  id_tipificacao_gado_b      integer REFERENCES orvex_pec.tipificacao_gado,
  id_qualidade_carcaca       integer REFERENCES orvex_pec.qualidade_carcaca,
  id_qualidade_carcaca_b     integer REFERENCES orvex_pec.qualidade_carcaca,
  id_tipificacao_carcaca     integer REFERENCES orvex_pec.tipificacao_carcaca,
  id_endereco_almoxarifado   integer,
  id_endereco_almoxarifado_b integer,
  id_idade                   integer,
  impresso                   integer NOT NULL DEFAULT 0,
  local_pesagem_dif          varchar(1),
  codigo_almoxarifado        integer,
  id_raca                    integer,
  id_destino_abate           integer REFERENCES orvex_pec.destino_abate,
  id_ocorrencia_abate        integer,
  sequencial_conta_corrente1 bigint,
  sequencial_conta_corrente2 bigint
);
CREATE INDEX carcaca_pesagem_lote ON orvex_pec.carcaca_pesagem (id_lote_abate);
-- "Still used?" checks of the reversal's current-account clean-up.
CREATE INDEX carcaca_pesagem_conta1 ON orvex_pec.carcaca_pesagem (sequencial_conta_corrente1)
  WHERE sequencial_conta_corrente1 IS NOT NULL;
CREATE INDEX carcaca_pesagem_conta2 ON orvex_pec.carcaca_pesagem (sequencial_conta_corrente2)
  WHERE sequencial_conta_corrente2 IS NOT NULL;

CREATE TABLE orvex_pec.registro_abate (
  id_registro_abate          bigint PRIMARY KEY,
  id_lote_abate              integer NOT NULL REFERENCES orvex_pec.lote_abate,
  data_abate                 timestamp(0) NOT NULL,
  codigo_empresa             integer REFERENCES orvex_fis.empresa,
  sequencia_abate            integer NOT NULL,
  id_carcaca_pesagem         bigint,
  data_pesagem_banda_a       timestamp(0),
  data_pesagem_banda_b       timestamp(0),
  classificado               integer NOT NULL DEFAULT 0,
  classificado_banda_b       integer NOT NULL DEFAULT 0,
  classificado_dif           integer,
  classificado_dif_banda_b   integer,
  data_classificacao         timestamp(0),
  data_class_banda_b         timestamp(0),
  id_especie                 integer REFERENCES orvex_pec.especie_gado,
  id_tipificacao             integer REFERENCES orvex_pec.tipificacao_gado,
  id_tipificacao_b           integer REFERENCES orvex_pec.tipificacao_gado,
  id_qualidade               integer REFERENCES orvex_pec.qualidade_carcaca,
  id_qualidade_b             integer REFERENCES orvex_pec.qualidade_carcaca,
  id_tipificacao_carcaca     integer REFERENCES orvex_pec.tipificacao_carcaca,
  procedencia_final          integer REFERENCES orvex_pec.destino_abate,
  procedencia_final_b        integer REFERENCES orvex_pec.destino_abate,
  id_idade                   integer,
  sexo                       varchar(1),
  id_endereco_almoxarifado   integer,
  id_endereco_almoxarifado_b integer,
  cracha                     varchar(40),
  id_nomenclatura_abate      integer REFERENCES orvex_pec.nomenclatura_abate,
  imprimiu                   integer,
  segunda_via                integer,
  usuario_segunda_via        varchar(60)
);
-- The day's animals (queue, weighed grid, reversal), narrowed to the lot.
CREATE INDEX registro_abate_data ON orvex_pec.registro_abate (data_abate, id_lote_abate);
-- The queue only ever looks at animals with a half still to weigh.
CREATE INDEX registro_abate_fila ON orvex_pec.registro_abate (data_abate, data_classificacao)
  WHERE data_pesagem_banda_a IS NULL OR data_pesagem_banda_b IS NULL;
CREATE INDEX registro_abate_lote ON orvex_pec.registro_abate (id_lote_abate);
CREATE INDEX registro_abate_carcaca ON orvex_pec.registro_abate (id_carcaca_pesagem);
-- Print registration by badge prefix, date and company.
CREATE INDEX registro_abate_cracha
  ON orvex_pec.registro_abate (data_abate, codigo_empresa, substr(cracha, 1, 4));

-- Raw scale texts kept per recording.
CREATE SEQUENCE orvex_pec.sq_carcaca_pesagem_log_balanca;

CREATE TABLE orvex_pec.carcaca_pesagem_log_balanca (
  id_carcaca_pesagem_log_balanca bigint PRIMARY KEY,
  id_carcaca_pesagem             bigint,
  string_balanca                 text,
  banda                          varchar(1)
);
CREATE INDEX carcaca_pesagem_log_balanca_carcaca
  ON orvex_pec.carcaca_pesagem_log_balanca (id_carcaca_pesagem);

-- Product current account: only the reversal touches it.
CREATE TABLE orvex_ven.conta_corrente_produto (
  sequencial_conta_corrente bigint PRIMARY KEY,
  id_carcaca_pesagem        bigint
);
CREATE INDEX conta_corrente_produto_carcaca ON orvex_ven.conta_corrente_produto (id_carcaca_pesagem);

-- Number of animals of a lot: its head count over the pens.
CREATE FUNCTION orvex_pec.pkg_lote_abate__quantidade_animais_lote(p_id_lote_abate numeric) RETURNS bigint
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(SUM(quantidade), 0) FROM orvex_pec.lote_abate_curral WHERE id_lote_abate = p_id_lote_abate::integer
$$;
