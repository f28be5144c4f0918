-- Schemas, the application role, the one-row "dual" view, the session hand-over table,
-- configuration, companies and the session-level routines (company, language parameters, error wording).

CREATE SCHEMA IF NOT EXISTS orvex;
CREATE SCHEMA IF NOT EXISTS orvex_pec;
CREATE SCHEMA IF NOT EXISTS orvex_pcp;
CREATE SCHEMA IF NOT EXISTS orvex_ven;
CREATE SCHEMA IF NOT EXISTS orvex_fis;
CREATE SCHEMA IF NOT EXISTS orvex_mat;

-- Roles belong to the cluster, so another database of the same cluster may have created it already.
DO $$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'orvex_user') THEN
    CREATE ROLE orvex_user NOLOGIN;
  END IF;
END $$;

DO $$ DECLARE s text; BEGIN
  FOREACH s IN ARRAY ARRAY['orvex','orvex_pec','orvex_pcp','orvex_ven','orvex_fis','orvex_mat'] LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO orvex_user', s);
    EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO orvex_user', s);
    EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO orvex_user', s);
    EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT EXECUTE ON FUNCTIONS TO orvex_user', s);
  END LOOP;
END $$;

-- One-row table of the "select <expression> from dual" statements.
CREATE VIEW orvex.dual AS SELECT 'X'::varchar(1) AS dummy;
GRANT SELECT ON orvex.dual TO orvex_user;

-- Unqualified "dual" resolves through the default search path of every session.
CREATE VIEW public.dual AS SELECT dummy FROM orvex.dual;
GRANT SELECT ON public.dual TO orvex_user;

-- Connection parameters handed over by the host: "*BDE*<name>" rows, read in N_VALUE order and deleted.
CREATE TABLE orvex.orvex_session (
  name    varchar(200) NOT NULL,
  c_value varchar(4000),
  n_value numeric
);
CREATE INDEX orvex_session_name ON orvex.orvex_session (name varchar_pattern_ops, n_value);

CREATE TABLE orvex.config_orvex (
  id_config_orvex integer PRIMARY KEY DEFAULT 1,
  nome_sistema    varchar(100),
  versao          varchar(30),
  diretorio_imagens varchar(500)
);

CREATE TABLE orvex_fis.empresa (
  codigo_empresa integer PRIMARY KEY,
  razao_social   varchar(150) NOT NULL,
  nome_fantasia  varchar(100),
  cgc            varchar(20)
);

-- The session's company lives in a custom setting of the session.
CREATE FUNCTION orvex.pkg_orvex__set_empresa(p_empresa numeric) RETURNS void
LANGUAGE sql AS $$ SELECT set_config('orvex.empresa', p_empresa::text, false) $$;

CREATE FUNCTION orvex.pkg_orvex__get_empresa() RETURNS integer
LANGUAGE sql STABLE AS $$ SELECT nullif(current_setting('orvex.empresa', true), '')::numeric::integer $$;

-- National-language session parameters the statements expect: ISO dates, "." decimals.
CREATE FUNCTION orvex.set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('datestyle', 'ISO, DMY', false);
  PERFORM set_config('lc_numeric', 'C', false);
  PERFORM set_config('intervalstyle', 'postgres', false);
END $$;

-- The operator's wording of a raw error text: the message after the database's own prefix,
-- with the usual constraint failures said in plain Portuguese.
CREATE FUNCTION orvex.pkg_erro__mensagem_erro(p_texto text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  t text := coalesce(p_texto, '');
  m text[];
BEGIN
  m := regexp_match(t, 'ORA-2\d{4}:\s*(.*?)(\s*ORA-\d{5}.*)?$', 's');
  IF m IS NOT NULL THEN RETURN trim(m[1]); END IF;
  IF t ~* 'duplicate key value' THEN RETURN 'Registro já cadastrado.'; END IF;
  IF t ~* 'violates foreign key constraint' THEN RETURN 'Registro relacionado a outros cadastros; operação não permitida.'; END IF;
  IF t ~* 'violates not-null constraint' THEN RETURN 'Campo obrigatório não informado.'; END IF;
  IF t ~* 'permission denied' THEN RETURN 'Usuário sem permissão para esta operação.'; END IF;
  IF t ~* '(server closed the connection|connection to server|no connection to the server)' THEN
    RETURN 'Conexão com o banco de dados perdida. Tente novamente.';
  END IF;
  t := regexp_replace(t, '^\s*(ERROR|ERRO|FATAL):\s*', '');
  t := regexp_replace(t, '^ORA-\d{5}:\s*', '');
  RETURN trim(t);
END $$;
