-- Refused messages stay on the station's backlog line until a person resolves them; the backlog
-- reads them by company without walking the rows already sent.
CREATE INDEX IF NOT EXISTS integracao_saida_recusada ON orvex_mat.integracao_saida (empresa, id_integracao_saida)
  WHERE situacao = 'RECUSADO';
