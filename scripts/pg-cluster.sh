#!/usr/bin/env bash
# A private PostgreSQL cluster on a unix socket only (no TCP), for ./run and the tests.
#   pg-cluster.sh start DIR [--fast]   create (once) and start; prints the connection string
#   pg-cluster.sh stop DIR
#   pg-cluster.sh crash DIR            immediate stop, as a server that dies (start brings it back)
#   pg-cluster.sh conninfo DIR
# PG_CLUSTER_OPTS adds server settings at start ("-c name=value ..."), as the benchmarks do.
# initdb refuses to run as root, so as root the server runs as the "postgres" user.
# The bootstrap superuser carries the caller's login name, so libpq's defaults just work.
set -euo pipefail

cmd=${1:?start|stop|conninfo}
dir=$(realpath -m "${2:?cluster folder}")
fast=${3:-}
data="$dir/data"
sock="$dir/socket"
me=$(id -un)
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)

# As root the server runs as "postgres", which cannot enter root's private folders (/root is 700):
# the cluster then lives under /var/tmp and the folder asked for becomes a link to it.
if [ "$(id -u)" -eq 0 ] && [ "$cmd" = start ]; then
  mkdir -p "$(dirname "$dir")"
  if ! runuser -u postgres -- test -x "$(dirname "$dir")"; then
    real="/var/tmp/pesagem-abate-pg/$(printf '%s' "$dir" | sha1sum | cut -c1-16)"
    mkdir -p "$real"
    chmod 755 /var/tmp/pesagem-abate-pg
    [ -L "$dir" ] || { rm -rf "$dir"; ln -s "$real" "$dir"; }
  fi
fi
[ -L "$dir" ] && dir=$(readlink -f "$dir")
data="$dir/data"
sock="$dir/socket"
[ -x "$bindir/pg_ctl" ] || { echo "PostgreSQL server binaries not found (install postgresql-15)" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

conninfo() { echo "host=$sock dbname=${PGDATABASE_NAME:-orvex} user=$me"; }

case "$cmd" in
  start)
    mkdir -p "$dir" "$sock"
    if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir" "$sock"; chmod 755 "$dir"; fi
    if [ ! -f "$data/PG_VERSION" ]; then
      as_owner "$bindir/initdb" -D "$data" -U "$me" -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; exit 1; }
    fi
    opts="-c listen_addresses='' -c unix_socket_directories='$sock' -c max_connections=200"
    [ "$fast" = "--fast" ] && opts="$opts -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    opts="$opts ${PG_CLUSTER_OPTS:-}"
    if ! as_owner "$bindir/pg_ctl" -D "$data" status >/dev/null 2>&1; then
      as_owner "$bindir/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 60 -o "$opts" start >/dev/null \
        || { tail -n 20 "$dir/server.log" >&2; exit 1; }
    fi
    conninfo
    ;;
  stop)
    [ -f "$data/PG_VERSION" ] && as_owner "$bindir/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 || true
    ;;
  crash)
    as_owner "$bindir/pg_ctl" -D "$data" -m immediate -w stop >/dev/null
    ;;
  restart)
    as_owner "$bindir/pg_ctl" -D "$data" -m immediate -w restart >/dev/null
    ;;
  conninfo) conninfo ;;
  *) echo "unknown command $cmd" >&2; exit 2 ;;
esac
