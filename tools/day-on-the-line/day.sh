#!/usr/bin/env bash
# The full day on the line: 800 halves at five times line pace with the day's faults, on the
# release build. The report is printed and written as JSON.
#   tools/day-on-the-line/day.sh [pesagem-day options]     e.g. --halves 1200, --operator
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target pesagem-day >/dev/null
work=${PESAGEM_DAY_WORK:-build/release/day-on-the-line}
mkdir -p "$work"
QT_QPA_PLATFORM=offscreen build/release/tools/day-on-the-line/pesagem-day --scenario day --work "$work" \
  --json "$work/report.json" --tools build/release/tools "$@"
