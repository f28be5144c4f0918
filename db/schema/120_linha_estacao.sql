-- A plant with two lines weighs each on its own rail scale: the workstation's row names the
-- line whose queue its station weighs (null: every line of the company, one scale for all).
ALTER TABLE orvex_pcp.parametro_balanca
  ADD COLUMN id_linha_producao integer REFERENCES orvex_pcp.linha_producao;

-- After each recording the station looks for another terminal's recordings of the last seconds
-- on its own queue: two scales weighing one queue put weights on each other's halves.
CREATE INDEX carcaca_pesagem_token_recentes ON orvex_pec.carcaca_pesagem_token (data_registro);
