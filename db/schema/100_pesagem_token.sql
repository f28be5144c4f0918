-- One row per recorded weighing, written in the recording's own transaction with a token the
-- station made when the scale confirmed the weight. After a lost connection the station asks
-- whether its token is here — not whether the half is weighed, which another station or a
-- reversal may have changed meanwhile — and after a reconnect it checks that the weighings it
-- recorded in the last minutes are still here (a promoted standby may not have them). Rows stay
-- when a weighing is reversed: the token tells that the recording happened, not that it stands.
CREATE TABLE orvex_pec.carcaca_pesagem_token (
  token               varchar(36) PRIMARY KEY,
  id_registro_abate   bigint NOT NULL,
  banda               char(1) NOT NULL CHECK (banda IN ('A', 'B')),
  id_carcaca_pesagem  bigint NOT NULL,
  peso                numeric(12,4) NOT NULL,
  nome_terminal       varchar(100),
  data_registro       timestamp(0) NOT NULL DEFAULT now()
);
