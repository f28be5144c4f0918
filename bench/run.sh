#!/usr/bin/env bash
# Benchmarks against a year of slaughter history: a private throwaway cluster (unix socket only),
# the schema, ~250 000 generated animals plus today's day in progress, then every benchmark
# program, the plans of the station's statements, and the cluster stopped again.
#   bench/run.sh [BUILD_DIR]        default build/bench-rel (Release, built here when missing)
# Environment: DIAS (history days, 365), LOTES (lots a day, 33), KEEP_CLUSTER=1 to leave it running.
#   RESULTS=DIR                     where the figures go (bench/results); BEFORE=DIR, figures of an
#                                   earlier run to print beside these (bench/results/before)
# Plans and figures go to bench/results/ (plans.txt, *.json); bench/results/README.md sums them up.
# The station's cycle runs twice: on the unix socket, and through a loopback proxy that adds
# 0.5 ms to every round trip (LATENCY_US), as the plant's network does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(realpath -m "${1:-$root/build/bench-rel}")
results=$(realpath -m "${RESULTS:-$here/results}")
before=$(realpath -m "${BEFORE:-$here/results/before}")
latency=${LATENCY_US:-500}
cluster=$(mktemp -d /tmp/pa-bench-pg.XXXXXX)
dias=${DIAS:-365}
lotes=${LOTES:-33}

stop() {
  if [ "${KEEP_CLUSTER:-0}" = 1 ]; then
    echo "cluster left running: $("$root/scripts/pg-cluster.sh" conninfo "$cluster")"
    return
  fi
  "$root/scripts/pg-cluster.sh" stop "$cluster"
  rm -rf "$cluster"
}
trap stop EXIT

# Always rebuilt (incrementally), so the figures are those of the code in the tree.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPA_SANITIZE=OFF -DPA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_db_query bench_station -j2 >/dev/null

conn=$(PGDATABASE_NAME=postgres "$root/scripts/pg-cluster.sh" start "$cluster" --fast)
psql "$conn" -X -q -v ON_ERROR_STOP=1 -c "CREATE DATABASE orvex" >/dev/null
conn=${conn/dbname=postgres/dbname=orvex}
PGOPTIONS="-c client_min_messages=warning" "$root/db/migrate.sh" "$conn" >/dev/null

echo "== generating $dias days of history, $lotes lots a day, and today's day in progress"
start=$(date +%s)
psql "$conn" -X -q -v ON_ERROR_STOP=1 -v dias="$dias" -v lotes="$lotes" -f "$root/db/demo/abate_demo.sql" -At
# As autovacuum leaves it on a live server: the generator rewrites rows it has just inserted.
psql "$conn" -X -q -c "VACUUM (ANALYZE)"
echo "   $(($(date +%s) - start)) s"
psql "$conn" -X -At -c "SELECT 'animals: ' || count(*) || ', today: ' || count(*) FILTER (WHERE data_abate = CURRENT_DATE)
                               || ', halves waiting today: '
                               || count(*) FILTER (WHERE data_abate = CURRENT_DATE AND classificado = 1 AND data_pesagem_banda_a IS NULL)
                               + count(*) FILTER (WHERE data_abate = CURRENT_DATE AND classificado = 1 AND data_pesagem_banda_b IS NULL)
                          FROM orvex_pec.registro_abate"

export PA_BENCH_CONNINFO="$conn"
export PA_BENCH_PLANS="$results/plans.txt"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$results"
for b in bench_db_query bench_station; do
  echo "== $b"
  "$build/bench/$b" --benchmark_counters_tabular=true --benchmark_out="$results/$b.json" --benchmark_out_format=json
done
echo "== bench_station through a proxy adding $latency µs to every round trip"
PA_BENCH_LATENCY_US=$latency PA_BENCH_PLANS= "$build/bench/bench_station" --benchmark_counters_tabular=true \
  --benchmark_filter='Gravacao|Atualiza|Timer' \
  --benchmark_out="$results/bench_station_proxy.json" --benchmark_out_format=json
echo "== plans: $PA_BENCH_PLANS"
grep -E '^(#|Seq Scan check)' "$PA_BENCH_PLANS" || true
echo "== the cycle (p50 / p99 of single runs)"
if [ -d "$before" ] && [ "$before" != "$results" ]; then
  python3 "$here/table.py" "$results" "$before"
else
  python3 "$here/table.py" "$results"
fi
