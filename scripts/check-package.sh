#!/usr/bin/env bash
# Builds the Debian packages of a build tree and checks them the way a plant would meet them: their
# files and declared dependencies (dpkg-deb), then the programs run from an extracted copy (no
# install): pesagem-host --help without a display finds the module beside itself,
# pesagem-db-migrate applies the schema to a new database of the test cluster, and the examples/
# programs build against the extracted run-time and -dev packages alone (find_package and
# pkg-config) and run, the SOAP one against a loopback service.
#   check-package.sh BUILD_DIR PG_SOCKET_DIR
set -euo pipefail
build=${1:?build dir}
socket=${2:?postgres socket dir}
src=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$build/pesagem-abate_${version}_amd64.deb"
runtime="$build/libpesagemabate-services0_${version}_amd64.deb"
dev="$build/libpesagemabate-services-dev_${version}_amd64.deb"
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -f "$deb" "$runtime" "$dev"
cmake --build "$build" --target package >"$build/package.log" 2>&1 || { tail -30 "$build/package.log" >&2; fail "package target"; }
for d in "$deb" "$runtime" "$dev"; do
  [ -f "$d" ] || fail "no $d"
  echo "built $(basename "$d") ($(du -k "$d" | cut -f1) KiB)"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $6 ($7 ? " " $7 " " $8 : "")}')
for f in ./usr/lib/pesagem-abate/libpesagemabate.so ./usr/bin/pesagem-host ./usr/bin/scale-sim ./usr/bin/ecotrace-sim \
  ./usr/bin/printer-sink ./usr/share/pesagem-abate/db/migrate.sh ./usr/share/pesagem-abate/sounds/confirmado.wav \
  ./usr/share/pesagem-abate/sounds/erro.wav ./usr/share/applications/pesagem-abate.desktop \
  ./usr/share/icons/hicolor/scalable/apps/pesagem-abate.svg ./usr/share/doc/pesagem-abate/README.md; do
  grep -qxF "$f" <<<"$contents" || fail "$f missing from the package"
done
grep -qxF "./usr/bin/pesagem-db-migrate -> ../share/pesagem-abate/db/migrate.sh" <<<"$contents" || fail "pesagem-db-migrate link"
for f in "$src"/db/schema/*.sql; do
  grep -qxF "./usr/share/pesagem-abate/db/schema/$(basename "$f")" <<<"$contents" || fail "schema $(basename "$f") missing"
done
# Translations arrive through their own install rule: whatever .qm the build makes is packaged.
while read -r qm; do
  grep -q "/$(basename "$qm")\$" <<<"$contents" || fail "translation $(basename "$qm") missing"
done < <(find "$build" -name 'pesagemabate_*.qm' -not -path '*/_CPack_Packages/*')

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in libqt6widgets6 libqt6multimedia6 libqt6serialport6 libpq5 libcurl4 libpugixml1v5 libcups2 qt6-qpa-plugins postgresql-client; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p"
done
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture"
grep -q '^Exec=pesagem-host ' < <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/pesagem-abate.desktop) ||
  fail "desktop entry does not start pesagem-host"

root=$(mktemp -d)
db="pkg_check_$$"
trap 'rm -rf "$root"; psql -X -q -h "$socket" -d postgres -c "DROP DATABASE IF EXISTS $db" 2>/dev/null || true' EXIT
dpkg-deb -x "$deb" "$root"
nm -D --defined-only "$root/usr/lib/pesagem-abate/libpesagemabate.so" | awk '{print $3}' | sort >"$root/exports"
for s in DBSync Ex_F_PesagemAbateNovo LibExit; do grep -qxF "$s" "$root/exports" || fail "module does not export $s"; done

# A command answers on the terminal of a machine without a display.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
help=$("${nodisplay[@]}" "$root/usr/bin/pesagem-host" --help 2>&1) || fail "pesagem-host --help: $help"
grep -q -- "--db <CONNINFO>" <<<"$help" || fail "pesagem-host --help lists no --db: $help"
grep -qF "$root/usr/lib/pesagem-abate/libpesagemabate.so" <<<"$help" ||
  fail "the extracted pesagem-host does not take the module beside it: $help"

wrong=$("${nodisplay[@]}" "$root/usr/bin/pesagem-host" --no-such-option 2>&1) && fail "pesagem-host took a wrong option"
grep -q "no-such-option" <<<"$wrong" || fail "pesagem-host does not name the wrong option: $wrong"
wrong=$("${nodisplay[@]}" "$root/usr/bin/pesagem-host" --language x 2>&1) && fail "pesagem-host took --language x"
grep -q "language" <<<"$wrong" || fail "pesagem-host does not say what is wrong: $wrong"

psql -X -q -h "$socket" -d postgres -c "CREATE DATABASE $db"
out=$("$root/usr/bin/pesagem-db-migrate" "host=$socket dbname=$db" 2>&1) || fail "pesagem-db-migrate: $out"
applied=$(psql -X -At -h "$socket" -d "$db" -c "SELECT count(*) FROM orvex.schema_version")
[ "$applied" = "$(ls "$src"/db/schema/*.sql | wc -l)" ] || fail "pesagem-db-migrate applied $applied files: $out"
echo "extracted pesagem-host --help ran; pesagem-db-migrate applied $applied schema files"

# The public library: the run-time package holds the versioned library under its SONAME, the -dev
# package the link, headers, CMake package and pkg-config file, and depends on the run-time one.
lib=usr/lib/libpesagemabate-services.so
runtime_files=$(dpkg-deb -c "$runtime" | awk '{print $6 ($7 ? " " $7 " " $8 : "")}')
dev_files=$(dpkg-deb -c "$dev" | awk '{print $6 ($7 ? " " $7 " " $8 : "")}')
grep -qx "./$lib.0 -> libpesagemabate-services.so.$version" <<<"$runtime_files" || fail "run-time package lacks the SONAME link"
grep -qx "./$lib.$version" <<<"$runtime_files" || fail "run-time package lacks the library"
! grep -q "/include/\|\.so -> \|pkgconfig\|cmake" <<<"$runtime_files" || fail "development files in the run-time package"
for f in "./$lib -> libpesagemabate-services.so.0" ./usr/include/pesagemabate/Soap.h ./usr/include/pesagemabate/Pix.h \
  ./usr/include/pesagemabate/BrCode.h ./usr/include/pesagemabate.h ./usr/lib/pkgconfig/pesagemabate-services.pc \
  ./usr/lib/cmake/PesagemAbate/PesagemAbateConfig.cmake ./usr/lib/cmake/PesagemAbate/PesagemAbateTargets.cmake; do
  grep -qxF "$f" <<<"$dev_files" || fail "$f missing from the -dev package"
done
grep -q "libpesagemabate-services0 (= $version)" < <(dpkg-deb -f "$dev" Depends) || fail "-dev does not depend on its run-time package"
grep -q "include/pesagemabate" <<<"$contents" && fail "headers in the station package"

api=$root/api
mkdir -p "$api"
dpkg-deb -x "$runtime" "$api"
dpkg-deb -x "$dev" "$api"
soname=$(objdump -p "$api/$lib.$version" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = libpesagemabate-services.so.0 ] || fail "SONAME $soname"
# Only the public API is visible: names of namespace pesagemabate (and their type information).
hidden=$(nm -DC --defined-only "$api/$lib.$version" | cut -d' ' -f3- | grep -v "pesagemabate::" || true)
[ -z "$hidden" ] || fail "the library exports more than its API: $hidden"

export LD_LIBRARY_PATH="$api/usr/lib"
# The library of a sanitizer build (./test's Debug tree) wants programs built with the same
# sanitizers, and the tree's list of the toolkit's lifelong allocations.
sanitize=""
if objdump -p "$api/$lib.$version" | grep -q "NEEDED.*libasan"; then
  sanitize="-fsanitize=address,undefined"
  export LSAN_OPTIONS="suppressions=$src/tests/lsan.supp:print_suppressions=0"
fi
cmake -S "$src/examples" -B "$api/examples" -G Ninja -DCMAKE_PREFIX_PATH="$api/usr" -DCMAKE_CXX_FLAGS="$sanitize" >"$api/examples.log" 2>&1 &&
  cmake --build "$api/examples" >>"$api/examples.log" 2>&1 || { cat "$api/examples.log" >&2; fail "examples with find_package"; }
PKG_CONFIG_PATH="$api/usr/lib/pkgconfig" bash -c 'c++ $3 "$1" -o "$2" $(pkg-config --cflags --libs pesagemabate-services)' _ \
  "$src/examples/pix-brcode.cpp" "$api/pix-brcode-pc" "$sanitize" || fail "example with pkg-config"
for program in "$api/examples/pix-brcode" "$api/pix-brcode-pc"; do
  code=$("$program" "https://pix.example.com/qr/v2/cobv/9d36b84f" TX42 2>&1) || fail "$program: $code"
  grep -q "pix.example.com/qr/v2/cobv/9d36b84f" <<<"$code" && grep -q "0504TX42" <<<"$code" || fail "$program: $code"
done
exec 3< <(python3 "$src/scripts/soap-loopback.py" 1)
read -r -t 20 port <&3 || fail "no loopback SOAP service"
answer=$("$api/examples/soap-call" "http://127.0.0.1:$port/rotas.asmx" L7 2>&1) || fail "soap-call: $answer"
grep -qx "getRotas: rotas do lote L7" <<<"$answer" || fail "soap-call: $answer"
echo "examples built from the extracted run-time and -dev packages and ran: $(tail -1 <<<"$answer")"
