-- Label layouts: the header (template or column layout), its lines and their fields, the routine
-- that records when a layout was last used, and the columns the label printing reads elsewhere.

-- The header itself is created (id, active flag) with the station tables.
ALTER TABLE orvex_ven.layout_exp
  ADD COLUMN IF NOT EXISTS descricao              varchar(200),
  ADD COLUMN IF NOT EXISTS prefixo                varchar(50),
  ADD COLUMN IF NOT EXISTS extensao               varchar(10),
  ADD COLUMN IF NOT EXISTS tipo                   varchar(10),
  ADD COLUMN IF NOT EXISTS id_idioma              integer,
  ADD COLUMN IF NOT EXISTS sql                    text,            -- data query, :named parameters
  ADD COLUMN IF NOT EXISTS layout_etiqueta        text,            -- ZPL template, 203 dpi
  ADD COLUMN IF NOT EXISTS layout_etiqueta_300dpi text,
  ADD COLUMN IF NOT EXISTS layout_etiqueta_600dpi text,
  ADD COLUMN IF NOT EXISTS novo_layout            integer,         -- 1: template layout
  ADD COLUMN IF NOT EXISTS data_utilizacao        timestamp(0);    -- last time a label was printed with it

-- Lines of a column layout.
CREATE TABLE IF NOT EXISTS orvex_ven.layout_exp_registro (
  id_layout_exp_registro integer PRIMARY KEY,
  id_layout_exp          integer NOT NULL REFERENCES orvex_ven.layout_exp,
  ordem                  integer NOT NULL,
  fixo                   integer NOT NULL DEFAULT 0           -- 1: fixed-width line
);
CREATE INDEX IF NOT EXISTS layout_exp_registro_layout ON orvex_ven.layout_exp_registro (id_layout_exp, ordem);

-- Fields of a line: "V" column of the data query, "U" column holding hexadecimal UTF-16 text,
-- anything else constant text.
CREATE TABLE IF NOT EXISTS orvex_ven.layout_exp_campo (
  id_layout_exp_campo    integer PRIMARY KEY,
  id_layout_exp_registro integer NOT NULL REFERENCES orvex_ven.layout_exp_registro,
  ordem                  integer NOT NULL,
  tipo                   varchar(1),
  formato                varchar(100),
  tamanho                integer,
  conteudo               varchar(4000),
  nome                   varchar(100),
  elimina_espaco_vazio   integer NOT NULL DEFAULT 0           -- 1: trim instead of padding
);
CREATE INDEX IF NOT EXISTS layout_exp_campo_registro ON orvex_ven.layout_exp_campo (id_layout_exp_registro, ordem);

CREATE OR REPLACE FUNCTION orvex_ven.pkg_layout_exp__setar_data_utilizacao(p_id_layout_exp numeric) RETURNS void
LANGUAGE sql AS $$
  UPDATE orvex_ven.layout_exp SET data_utilizacao = LOCALTIMESTAMP(0) WHERE id_layout_exp = p_id_layout_exp::integer
$$;

-- Read by the label printing; normally created with the station and peripheral tables.
ALTER TABLE orvex_pec.registro_abate
  ADD COLUMN IF NOT EXISTS cracha              varchar(40),
  ADD COLUMN IF NOT EXISTS imprimiu            integer,
  ADD COLUMN IF NOT EXISTS segunda_via         integer,
  ADD COLUMN IF NOT EXISTS usuario_segunda_via varchar(60),
  ADD COLUMN IF NOT EXISTS codigo_empresa      integer;
ALTER TABLE orvex_pcp.parametro_balanca
  ADD COLUMN IF NOT EXISTS resolucao_impressora_zebra varchar(2);
-- Print registration by badge prefix, date and company.
CREATE INDEX IF NOT EXISTS registro_abate_cracha
  ON orvex_pec.registro_abate (data_abate, codigo_empresa, substr(cracha, 1, 4));
