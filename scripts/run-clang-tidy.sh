#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy at the top of the tree) on the sources of the compile database whose
# path matches a regular expression. Fails on any finding.
#   run-clang-tidy.sh <build dir> <file regex> [jobs]
set -uo pipefail
build=${1:?build directory with compile_commands.json}
files=${2:?regular expression of the source paths to check}
jobs=${3:-2}
tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy)
# The compile database is GCC's: options clang does not know are no errors here.
out=$("$tidy" -quiet -p "$build" -j "$jobs" -extra-arg=-Wno-unknown-warning-option "$files" 2>&1)
rc=$?
printf '%s\n' "$out" | grep -v -E '^(Running clang-tidy|[0-9]+ warnings?( and [0-9]+ errors?)? generated|Suppressed [0-9]+ warnings|Use -header-filter|Enabled checks:|    [a-z-]+$|^$)'
exit $rc
