-- Accounting-posting inconsistencies shown by the error dialog's report.
CREATE TABLE orvex_fis.inconsistencia_contabilizacao (
  id_inconsistencia bigserial PRIMARY KEY,
  codigo_empresa    integer,
  data              timestamp(0),
  chave             numeric,
  especie           varchar(30),
  documento         varchar(60),
  descricao_erro    varchar(4000)
);
CREATE INDEX inconsistencia_contabilizacao_data ON orvex_fis.inconsistencia_contabilizacao (data, especie);

-- Pending postings whose accounts do not balance; grava_inconsistencia copies them into the table.
CREATE TABLE orvex_fis.lancamento_pendente (
  id_lancamento   bigserial PRIMARY KEY,
  codigo_empresa  integer NOT NULL,
  data            timestamp(0) NOT NULL,
  chave           numeric,
  especie         varchar(30),
  documento       varchar(60),
  valor_debito    numeric(15,2) NOT NULL DEFAULT 0,
  valor_credito   numeric(15,2) NOT NULL DEFAULT 0
);

CREATE FUNCTION orvex_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO orvex_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT codigo_empresa, data, chave, especie, documento,
         format('Lançamento sem partida dobrada: débito %s, crédito %s', valor_debito, valor_credito)
    FROM orvex_fis.lancamento_pendente
   WHERE valor_debito <> valor_credito
     AND codigo_empresa = coalesce(orvex.pkg_orvex__get_empresa(), codigo_empresa);
  PERFORM set_config('orvex.inconsistencia_verificada', '1', false);
END $$;

-- The state of a verification is the session's marker; the caller empties the table itself.
CREATE FUNCTION orvex_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void
LANGUAGE sql AS $$ SELECT set_config('orvex.inconsistencia_verificada', '', false) $$;
