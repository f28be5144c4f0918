-- The weighed grid reads the day's most recent halves, newest first, and stops at what the
-- screen shows: one index per half in that order, holding only the animals linked to a carcass
-- row that the grid may show (not the DIF halves).
CREATE INDEX registro_abate_pesadas_a
  ON orvex_pec.registro_abate (data_abate, data_pesagem_banda_a DESC, ordem_pesagem_banda_a DESC NULLS LAST, id_carcaca_pesagem DESC)
  WHERE id_carcaca_pesagem IS NOT NULL AND COALESCE(classificado_dif, 0) = 0;
CREATE INDEX registro_abate_pesadas_b
  ON orvex_pec.registro_abate (data_abate, data_pesagem_banda_b DESC, ordem_pesagem_banda_b DESC NULLS LAST, id_carcaca_pesagem DESC)
  WHERE id_carcaca_pesagem IS NOT NULL AND COALESCE(classificado_dif_banda_b, 0) = 0;

