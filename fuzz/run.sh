#!/usr/bin/env bash
# Builds a fuzzer with clang (libFuzzer, ASan, UBSan) in build/fuzz and runs it on its corpus.
#   fuzz/run.sh                                    # the scale parser, until stopped
#   fuzz/run.sh -runs=10000000                     # any libFuzzer options
#   fuzz/run.sh fuzz_soap_answer -max_total_time=300   # the SOAP answer reader (also
#                                                  # fuzz_pix_answer, fuzz_trace_answer)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${PA_FUZZ_BUILD:-$root/build/fuzz}
target=fuzz_scale_frame_parser
if [[ ${1:-} == fuzz_* ]]; then
  target=$1
  shift
fi
command -v clang++ >/dev/null || { echo "fuzz/run.sh: clang++ is needed (Debian: clang, libclang-rt-14-dev)" >&2; exit 2; }
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPA_SANITIZE=ON -DPA_FUZZ=ON -DPA_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target "$target" -j"${PA_FUZZ_JOBS:-2}" >/dev/null
# New inputs go to the first folder, so the seeds in the tree stay as committed.
corpus="$build/fuzz-corpus/$target"
mkdir -p "$corpus"
if [ "$target" = fuzz_scale_frame_parser ]; then
  exec "$build/tests/peripherals/$target" "$@" "$corpus" "$here/seeds"
fi
exec "$build/fuzz/$target" "$@" "$corpus" "$here/corpus/$target"
