#!/usr/bin/env bash
# Applies db/schema/*.sql in name order to the database given by a libpq connection string.
# Each file runs in one transaction and is recorded in orvex.schema_version, so re-running is a no-op.
set -euo pipefail
conn=${1:?libpq connection string}
here=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)  # also when called through the installed link
# Only warnings and errors: re-applied "IF NOT EXISTS" statements would print a page of NOTICEs.
export PGOPTIONS="${PGOPTIONS:-} -c client_min_messages=warning"
psql_q() { psql "$conn" -X -q -v ON_ERROR_STOP=1 "$@"; }

psql_q -c "CREATE SCHEMA IF NOT EXISTS orvex;
           CREATE TABLE IF NOT EXISTS orvex.schema_version(
             version varchar(200) PRIMARY KEY, applied_at timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0))" >/dev/null
applied=$(psql_q -At -c "SELECT version FROM orvex.schema_version")
count=0
for f in "$here"/schema/*.sql; do
  v=$(basename "$f")
  grep -qxF "$v" <<<"$applied" && continue
  psql_q -1 -f "$f" -c "INSERT INTO orvex.schema_version(version) VALUES ('$v')" >/dev/null
  echo "applied $v"
  ((++count))
done
[ "$count" -gt 0 ] || echo "schema up to date ($(wc -l <<<"$applied") files applied before)"
