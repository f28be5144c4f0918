-- Weighing times are kept to the second, as the plant's other programs keep them; two halves
-- weighed within one second are told apart by the order of their weighings.
CREATE SEQUENCE orvex_pec.sq_ordem_pesagem;
ALTER TABLE orvex_pec.registro_abate
  ADD COLUMN ordem_pesagem_banda_a bigint,
  ADD COLUMN ordem_pesagem_banda_b bigint;
