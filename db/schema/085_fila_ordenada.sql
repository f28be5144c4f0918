-- The station reads only the head of the day's queue, in its order: each kind of waiting half
-- has an index in that order holding only the halves still to weigh (a small, busy set).
CREATE INDEX registro_abate_fila_a ON orvex_pec.registro_abate (data_abate, data_classificacao, sequencia_abate)
  WHERE classificado = 1 AND data_pesagem_banda_a IS NULL;
CREATE INDEX registro_abate_fila_b
  ON orvex_pec.registro_abate (data_abate, COALESCE(data_class_banda_b, data_classificacao), sequencia_abate)
  WHERE classificado = 1 AND data_pesagem_banda_b IS NULL;
CREATE INDEX registro_abate_fila_b_propria
  ON orvex_pec.registro_abate (data_abate, COALESCE(data_class_banda_b, data_classificacao), sequencia_abate)
  WHERE classificado_banda_b = 1 AND data_pesagem_banda_b IS NULL;
