#!/usr/bin/env bash
# Loads the demo slaughter day into the ./run database: today's lots (generated again when the
# database holds another day's demo or one named in another language), and the demo workstation
# with its simulators' addresses.
#   load-demo.sh CONNINFO SCALE_PORT PRINTER_HOST:PORT ECOTRACE_URL [LANGUAGE]
# LANGUAGE: 1 Portuguese (the default), 2 Spanish, 3 English: the plant's names in the demo day.
set -euo pipefail
conn=${1:?conninfo}
here=$(cd "$(dirname "$0")" && pwd)
export PGOPTIONS="${PGOPTIONS:-} -c client_min_messages=warning"  # no NOTICE pages, only what went wrong
psql_q() { psql "$conn" -X -q -v ON_ERROR_STOP=1 "$@"; }

language=${5:-1}
case "$language" in 2) steer=Novillo ;; 3) steer=Steer ;; *) language=1 steer=Boi ;; esac
# Today's demo, named in that language (its first species says which).
today=$(psql_q -At -c "select count(*) from orvex_pec.registro_abate where data_abate = current_date
                        and exists (select 1 from orvex_pec.especie_gado where id_especie_gado = 1 and descricao = '$steer')")
if [ "$today" = "0" ]; then
  # The private demo database only: clear yesterday's demo before generating today's.
  psql_q -c "DO \$\$ DECLARE t text; BEGIN
      SELECT string_agg(format('%I.%I', schemaname, tablename), ', ') INTO t FROM pg_tables
       WHERE schemaname LIKE 'orvex%' AND tablename <> 'schema_version';
      EXECUTE 'TRUNCATE ' || t || ' RESTART IDENTITY CASCADE';
    END \$\$" >/dev/null
  psql_q -v idioma="$language" -f "$here/abate_demo.sql" >/dev/null
  echo "demo slaughter day generated"
fi
psql_q -v porta_balanca="${2:?scale port}" -v impressora="${3:?printer}" -v url_ecotrace="${4:?ecotrace url}" -f "$here/estacao_demo.sql" >/dev/null
