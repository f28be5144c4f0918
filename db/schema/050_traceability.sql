-- Integration registry (APIs, their credentials and resources), the integration call log and
-- its procedure, and the barcodes received from the traceability service.

-- One integrated API. SENHA is sent to the service at every login, so it must stay readable by
-- the client; only orvex_user (the application role) can read the table.
CREATE TABLE orvex_mat.integracao_api (
  id_integracao_api integer PRIMARY KEY,
  nome              varchar(100) NOT NULL,
  usuario           varchar(200),
  senha             varchar(200),
  url               varchar(500)
);
-- Chosen by name when no id is given: the client compares UPPER(nome).
CREATE INDEX integracao_api_nome ON orvex_mat.integracao_api (upper(nome));

-- One resource (operation) of an API; STORED_PROCEDURE holds its endpoint (a URL or a path).
CREATE TABLE orvex_mat.integracao_recurso (
  id_integracao_recurso integer PRIMARY KEY,
  id_integracao_api     integer NOT NULL REFERENCES orvex_mat.integracao_api,
  nome_recurso          varchar(100) NOT NULL,
  stored_procedure      varchar(1000)
);
CREATE INDEX integracao_recurso_api_nome ON orvex_mat.integracao_recurso (id_integracao_api, nome_recurso);

-- Every exchange with an integrated service, successful or not.
CREATE TABLE orvex_mat.integracao_log (
  id_integracao_log     bigserial PRIMARY KEY,
  id_integracao_recurso integer,
  datahora              timestamp(0) NOT NULL,
  identificador         varchar(4000),
  chave                 numeric,
  situacao              varchar(30) NOT NULL,
  json_envio            text,
  json_retorno          text,
  mensagem_retorno      text
);
CREATE INDEX integracao_log_recurso_data ON orvex_mat.integracao_log (id_integracao_recurso, datahora);
CREATE INDEX integracao_log_identificador ON orvex_mat.integracao_log (identificador);

-- datahora arrives as the client's local time "dd/mm/yyyy  hh:mm:ss".
CREATE FUNCTION orvex_mat.pkg_integracao_log__inserir_log_ecotrace(
  id_integracao_recurso integer, datahora text, identificador text, chave integer,
  situacao text, json_envio text, json_retorno text, mensagem_retorno text) RETURNS void
LANGUAGE sql AS $$
  INSERT INTO orvex_mat.integracao_log
    (id_integracao_recurso, datahora, identificador, chave, situacao, json_envio, json_retorno, mensagem_retorno)
  VALUES ($1, to_timestamp($2, 'DD/MM/YYYY HH24:MI:SS')::timestamp(0), $3, $4, $5, $6, nullif($7, ''), $8)
$$;

-- Barcodes the traceability service issued for a carcass weighing.
CREATE TABLE orvex_pec.carcaca_pesagem_ecotrace (
  id_carcaca_pesagem_ecotrace bigserial PRIMARY KEY,
  id_carcaca_pesagem          bigint NOT NULL,
  codigo_barra                varchar(100),
  data_abate                  timestamp(0),
  sequencial                  integer,
  numero_lote_abate           varchar(40),
  tipo_selo                   varchar(30),
  peso_vivo                   numeric(12,3),
  peso_carcaca                numeric(12,3),
  peso_pagadoria              numeric(12,3),
  numero_lado                 integer,
  data_registro               timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0)
);
CREATE INDEX carcaca_pesagem_ecotrace_carcaca ON orvex_pec.carcaca_pesagem_ecotrace (id_carcaca_pesagem);
CREATE INDEX carcaca_pesagem_ecotrace_abate ON orvex_pec.carcaca_pesagem_ecotrace (data_abate, sequencial);
