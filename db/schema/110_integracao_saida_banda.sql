-- The service needs order only within a half (a cancel after its weight, a weight after the cancel
-- before it), so a message that waits holds only the later messages of its own half: the sender
-- asks, for each pending message, whether an older one of the same half is still pending. One
-- probe of this index per message looked at.
CREATE INDEX integracao_saida_banda_pendente
  ON orvex_mat.integracao_saida (empresa, data_abate, sequencia, banda, id_integracao_saida)
  WHERE situacao = 'PENDENTE';
