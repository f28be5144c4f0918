#!/usr/bin/env bash
# Builds the scale parser fuzzer with clang (libFuzzer, ASan, UBSan) in build/fuzz and runs it.
#   fuzz/run.sh                      # until stopped
#   fuzz/run.sh -runs=10000000       # any libFuzzer options
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${PA_FUZZ_BUILD:-$root/build/fuzz}
command -v clang++ >/dev/null || { echo "fuzz/run.sh: clang++ is needed (Debian: clang, libclang-rt-14-dev)" >&2; exit 2; }
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPA_SANITIZE=ON -DPA_FUZZ=ON -DPA_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target fuzz_scale_frame_parser -j"${PA_FUZZ_JOBS:-2}" >/dev/null
corpus="$build/fuzz-corpus"
mkdir -p "$corpus"
exec "$build/tests/peripherals/fuzz_scale_frame_parser" "$@" "$corpus" "$here/seeds"
