#!/usr/bin/env bash
# Benchmarks against a year of slaughter history: a private throwaway cluster (unix socket only),
# the schema, ~250 000 generated animals plus today's day in progress, then every benchmark
# program, the plans of the station's statements, and the cluster stopped again.
#   bench/run.sh [BUILD_DIR]        default build/bench-rel (Release, built here when missing)
# Then the station's start through the real host on the year of history (bench_startup), and a
# third cluster with DIAS_ESTACOES (1095) days of history and 16 companies' queues
# (stations_seed.sql) for 1, 4 and 16 stations recording at once (bench_stations; the server's time
# per statement over those runs goes to stations_statements.txt), and a last
# cluster with today's day only where 2 000 pending traceability weights drain through a proxy
# adding 50 ms to every round trip to the service simulator (bench_drain).
# Environment: DIAS (history days, 365), LOTES (lots a day, 33), KEEP_CLUSTER=1 to leave it running.
#   PARTS="cycle startup stations drain"  which of the four to run (all by default)
#   RESULTS=DIR                     where the figures go (bench/results); BEFORE=DIR, figures of an
#                                   earlier run to print beside these (bench/results/before)
# Plans and figures go to bench/results/ (plans.txt, *.json); bench/results/README.md sums them up.
# The station's cycle runs twice: on the unix socket, and through a loopback proxy that adds
# 0.5 ms to every round trip (LATENCY_US), as the plant's network does. Then a second cluster
# with today's day only times the 25-animal recording with no history, for the growth ratio.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(realpath -m "${1:-$root/build/bench-rel}")
results=$(realpath -m "${RESULTS:-$here/results}")
before=$(realpath -m "${BEFORE:-$here/results/before}")
latency=${LATENCY_US:-500}
dias=${DIAS:-365}
lotes=${LOTES:-33}
parts=" ${PARTS:-cycle startup stations drain} "
wanted() { [[ "$parts" == *" $1 "* ]]; }

clusters=()
# The stations' local copy of weights on this machine's disk (each bench cluster is another
# database, and a journal is tied to the database it was written for).
journals=$(mktemp -d /var/tmp/pa-bench-journal.XXXXXX)
export PESAGEM_ABATE_JOURNAL_FOLDER=$journals/terminal

stop() {
  for c in "${clusters[@]}"; do
    if [ "${KEEP_CLUSTER:-0}" = 1 ]; then
      echo "cluster left running: $("$root/scripts/pg-cluster.sh" conninfo "$c")"
    else
      "$root/scripts/pg-cluster.sh" stop "$c"
      rm -rf "$c"
    fi
  done
}
trap 'stop; rm -rf "$journals"' EXIT

# A throwaway cluster in DIR with the schema and DAYS days of history plus today's day in
# progress; prints its connection string.
loaded_cluster() {
  local dir=$1 days=$2 conn start
  conn=$(PGDATABASE_NAME=postgres "$root/scripts/pg-cluster.sh" start "$dir" --fast)
  psql "$conn" -X -q -v ON_ERROR_STOP=1 -c "CREATE DATABASE orvex" >/dev/null
  conn=${conn/dbname=postgres/dbname=orvex}
  PGOPTIONS="-c client_min_messages=warning" "$root/db/migrate.sh" "$conn" >/dev/null
  echo "== generating $days days of history, $lotes lots a day, and today's day in progress" >&2
  start=$(date +%s)
  psql "$conn" -X -q -v ON_ERROR_STOP=1 -v dias="$days" -v lotes="$lotes" -f "$root/db/demo/abate_demo.sql" -At >&2
  # As autovacuum leaves it on a live server: the generator rewrites rows it has just inserted.
  psql "$conn" -X -q -c "VACUUM (ANALYZE)"
  echo "   $(($(date +%s) - start)) s" >&2
  psql "$conn" -X -At -c "SELECT 'animals: ' || count(*) || ', today: ' || count(*) FILTER (WHERE data_abate = CURRENT_DATE)
                                 || ', halves waiting today: '
                                 || count(*) FILTER (WHERE data_abate = CURRENT_DATE AND classificado = 1 AND data_pesagem_banda_a IS NULL)
                                 + count(*) FILTER (WHERE data_abate = CURRENT_DATE AND classificado = 1 AND data_pesagem_banda_b IS NULL)
                            FROM orvex_pec.registro_abate" >&2
  echo "$conn"
}

# Always rebuilt (incrementally), so the figures are those of the code in the tree; only the
# programs of the parts asked for (the start's needs the host and the whole module).
targets=()
if wanted cycle; then targets+=(bench_db_query bench_station); fi
if wanted startup; then targets+=(bench_startup); fi
if wanted stations; then targets+=(bench_stations); fi
if wanted drain; then targets+=(bench_drain); fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPA_SANITIZE=OFF -DPA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" -j2 >/dev/null

if wanted cycle || wanted startup; then
  clusters+=("$(mktemp -d /tmp/pa-bench-pg.XXXXXX)")
  conn=$(loaded_cluster "${clusters[0]}" "$dias")
  export PA_BENCH_CONNINFO="$conn"
  export QT_QPA_PLATFORM=offscreen
  mkdir -p "$results"
fi
if wanted startup; then
  echo "== bench_startup: the host started until the window, then the scale's weight, is painted"
  "$build/bench/bench_startup" --benchmark_counters_tabular=true --benchmark_out="$results/bench_startup.json" --benchmark_out_format=json
fi
if wanted cycle; then
  export PA_BENCH_PLANS="$results/plans.txt"
  for b in bench_db_query bench_station; do
    echo "== $b"
    "$build/bench/$b" --benchmark_counters_tabular=true --benchmark_out="$results/$b.json" --benchmark_out_format=json
  done
  echo "== bench_station through a proxy adding $latency µs to every round trip"
  PA_BENCH_LATENCY_US=$latency PA_BENCH_PLANS= "$build/bench/bench_station" --benchmark_counters_tabular=true \
    --benchmark_filter='Gravacao|Atualiza|Timer' \
    --benchmark_out="$results/bench_station_proxy.json" --benchmark_out_format=json
  # The day's start as the growth goal counts it: a 25-animal queue on a database with no history.
  echo "== bench_station, 25-animal queue, no history"
  stop
  clusters=("$(mktemp -d /tmp/pa-bench-pg.XXXXXX)")
  PA_BENCH_CONNINFO=$(loaded_cluster "${clusters[0]}" 0) PA_BENCH_PLANS= "$build/bench/bench_station" --benchmark_counters_tabular=true \
    --benchmark_filter='^BM_Gravacao/queue_animals:25' \
    --benchmark_out="$results/bench_station_empty_history.json" --benchmark_out_format=json
  echo "== plans: $PA_BENCH_PLANS"
  grep -E '^(#|Seq Scan check)' "$PA_BENCH_PLANS" || true
fi
if wanted stations; then
  # Many stations on one server: years of history, each station a company with a queue of its own.
  echo "== bench_stations: 1, 4 and 16 stations at once, ${DIAS_ESTACOES:-1095} days of history"
  stop
  clusters=("$(mktemp -d /tmp/pa-bench-pg.XXXXXX)")
  # pg_stat_statements tells where the server's time per recording goes.
  conn=$(PG_CLUSTER_OPTS="-c shared_preload_libraries=pg_stat_statements -c pg_stat_statements.track_planning=on" \
           loaded_cluster "${clusters[0]}" "${DIAS_ESTACOES:-1095}")
  psql "$conn" -X -q -v ON_ERROR_STOP=1 -v estacoes=16 -f "$here/stations_seed.sql" -o /dev/null
  psql "$conn" -X -q -c "CREATE EXTENSION IF NOT EXISTS pg_stat_statements" -c "SELECT pg_stat_statements_reset()" -o /dev/null
  mkdir -p "$results"
  QT_QPA_PLATFORM=offscreen PA_BENCH_CONNINFO="$conn" "$build/bench/bench_stations" --benchmark_counters_tabular=true \
    --benchmark_out="$results/bench_stations.json" --benchmark_out_format=json
  psql "$conn" -X -q -o "$results/stations_statements.txt" -f "$here/statements_report.sql"
  echo "   the server's statements, by time: $results/stations_statements.txt"
fi
if wanted drain; then
  # The backlog a long outage of the traceability service leaves, sent through a WAN's round trip.
  echo "== bench_drain: ${PA_BENCH_DRAIN_MESSAGES:-2000} pending weights, ${PA_BENCH_DRAIN_RTT_MS:-50} ms round trip to the service"
  stop
  clusters=("$(mktemp -d /tmp/pa-bench-pg.XXXXXX)")
  conn=$(loaded_cluster "${clusters[0]}" 0)
  mkdir -p "$results"
  PA_BENCH_CONNINFO="$conn" "$build/bench/bench_drain" --benchmark_counters_tabular=true \
    --benchmark_out="$results/bench_drain.json" --benchmark_out_format=json
fi
echo "== the cycle (p50 / p99 of single runs)"
if [ -d "$before" ] && [ "$before" != "$results" ]; then
  python3 "$here/table.py" "$results" "$before"
else
  python3 "$here/table.py" "$results"
fi
