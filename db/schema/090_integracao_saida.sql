-- Outbox of the traceability service: a weighing's message is written in the weighing's own
-- transaction and delivered later by a sender, so a service that hangs or is unreachable neither
-- holds the line nor loses a weight. Rows are delivered per company in the order they were made
-- (a cancel never overtakes its weight) and kept once sent, as a record of what went out.
CREATE TABLE orvex_mat.integracao_saida (
  id_integracao_saida bigserial PRIMARY KEY,
  empresa             integer NOT NULL,
  operacao            varchar(20) NOT NULL CHECK (operacao IN ('PESO', 'CANCELAMENTO')),
  id_lote_ecotrace    varchar(40) NOT NULL,
  banda               smallint NOT NULL,
  sequencia           bigint NOT NULL,
  data_abate          date NOT NULL,
  peso                numeric(12,3),
  identificador       varchar(4000) NOT NULL,
  id_carcaca_pesagem  bigint,
  terminal            varchar(100),
  -- PENDENTE: still to be delivered; ENVIADO: the service accepted it; RECUSADO: the service
  -- answered and refused it (sending it again would not change the answer).
  situacao            varchar(10) NOT NULL DEFAULT 'PENDENTE' CHECK (situacao IN ('PENDENTE', 'ENVIADO', 'RECUSADO')),
  tentativas          integer NOT NULL DEFAULT 0,
  proxima_tentativa   timestamptz NOT NULL DEFAULT now(),
  ultima_resposta     text,
  criado_em           timestamptz NOT NULL DEFAULT clock_timestamp(),
  enviado_em          timestamptz
);
-- The sender's and the backlog's only way in: the company's pending rows, oldest first.
CREATE INDEX integracao_saida_pendente ON orvex_mat.integracao_saida (empresa, id_integracao_saida)
  WHERE situacao = 'PENDENTE';
