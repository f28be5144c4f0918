-- The accounting inconsistencies belong to the session that recorded them, as rows of a
-- per-session table would: every workstation lists and clears only its own.

-- The session's key: made on first use and kept in the session's settings.
CREATE FUNCTION orvex_fis.pkg_inconsistencia_contabil__sessao() RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
  v_sessao text := nullif(current_setting('orvex.inconsistencia_sessao', true), '');
BEGIN
  IF v_sessao IS NULL THEN
    v_sessao := pg_backend_pid()::text || '-' || gen_random_uuid()::text;
    PERFORM set_config('orvex.inconsistencia_sessao', v_sessao, false);
  END IF;
  RETURN v_sessao;
END $$;

ALTER TABLE orvex_fis.inconsistencia_contabilizacao
  ADD COLUMN sessao varchar(60) NOT NULL DEFAULT orvex_fis.pkg_inconsistencia_contabil__sessao();
CREATE INDEX inconsistencia_contabilizacao_sessao ON orvex_fis.inconsistencia_contabilizacao (sessao);
