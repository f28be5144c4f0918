#!/usr/bin/env bash
# Builds the Debian packages of a build tree and checks them the way a plant would meet them: their
# files and declared dependencies (dpkg-deb), then the programs run from an extracted copy (no
# install): pesagem-host --help without a display finds the module beside itself,
# pesagem-db-migrate applies the schema to a new database of the test cluster, and the examples/
# programs build against the extracted run-time and -dev packages alone (find_package and
# pkg-config) and run: the SOAP one against a loopback service, the Pix charge against the tests'
# loopback provider, the lookup dialog on the offscreen platform against that new database.
#   check-package.sh BUILD_DIR PG_SOCKET_DIR PIX_PROVIDER_PROGRAM
set -euo pipefail
build=${1:?build dir}
socket=${2:?postgres socket dir}
pix_provider=${3:?loopback Pix provider program}
src=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$build/pesagem-abate_${version}_amd64.deb"
runtime="$build/libpesagemabate-services0_${version}_amd64.deb"
dev="$build/libpesagemabate-services-dev_${version}_amd64.deb"
dialogs="$build/libpesagemabate-dialogs0_${version}_amd64.deb"
dialogs_dev="$build/libpesagemabate-dialogs-dev_${version}_amd64.deb"
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -f "$deb" "$runtime" "$dev" "$dialogs" "$dialogs_dev"
cmake --build "$build" --target package >"$build/package.log" 2>&1 || { tail -30 "$build/package.log" >&2; fail "package target"; }
for d in "$deb" "$runtime" "$dev" "$dialogs" "$dialogs_dev"; do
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
PIX_PID=""
trap '[ -z "$PIX_PID" ] || kill "$PIX_PID" 2>/dev/null; rm -rf "$root"; psql -X -q -h "$socket" -d postgres -c "DROP DATABASE IF EXISTS $db" 2>/dev/null || true' EXIT
dpkg-deb -x "$deb" "$root"
# The terminal's shared folder for the local copy of weights is made at installation.
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./postinst | grep -q "install -d -m 2770 -o root -g pesagem-abate /var/lib/pesagem-abate" ||
  fail "the station package does not make the terminal's journal folder"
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

# The public libraries: each run-time package holds its versioned library under its SONAME, each
# -dev package the link, headers, CMake files and pkg-config file, and depends on its run-time one.
runtime_files=$(dpkg-deb -c "$runtime" | awk '{print $6 ($7 ? " " $7 " " $8 : "")}')
dev_files=$(dpkg-deb -c "$dev" | awk '{print $6 ($7 ? " " $7 " " $8 : "")}')
dialogs_files=$(dpkg-deb -c "$dialogs" | awk '{print $6 ($7 ? " " $7 " " $8 : "")}')
dialogs_dev_files=$(dpkg-deb -c "$dialogs_dev" | awk '{print $6 ($7 ? " " $7 " " $8 : "")}')
for name in services dialogs; do
  lib=usr/lib/libpesagemabate-$name.so
  files=$runtime_files
  [ $name = dialogs ] && files=$dialogs_files
  grep -qx "./$lib.0 -> libpesagemabate-$name.so.$version" <<<"$files" || fail "run-time package of $name lacks the SONAME link"
  grep -qx "./$lib.$version" <<<"$files" || fail "run-time package of $name lacks the library"
  ! grep -q "/include/\|\.so -> \|pkgconfig\|cmake" <<<"$files" || fail "development files in the run-time package of $name"
done
for f in "./usr/lib/libpesagemabate-services.so -> libpesagemabate-services.so.0" ./usr/include/pesagemabate/Soap.h \
  ./usr/include/pesagemabate/Pix.h ./usr/include/pesagemabate/BrCode.h ./usr/include/pesagemabate/Error.h \
  ./usr/include/pesagemabate/Export.h ./usr/include/pesagemabate.h ./usr/lib/pkgconfig/pesagemabate-services.pc \
  ./usr/lib/cmake/PesagemAbate/PesagemAbateConfig.cmake ./usr/lib/cmake/PesagemAbate/PesagemAbateTargets.cmake; do
  grep -qxF "$f" <<<"$dev_files" || fail "$f missing from the services -dev package"
done
for f in "./usr/lib/libpesagemabate-dialogs.so -> libpesagemabate-dialogs.so.0" ./usr/include/pesagemabate/Session.h \
  ./usr/include/pesagemabate/Lookup.h ./usr/include/pesagemabate/ErrorDialog.h ./usr/lib/pkgconfig/pesagemabate-dialogs.pc \
  ./usr/lib/cmake/PesagemAbate/PesagemAbateDialogsTargets.cmake; do
  grep -qxF "$f" <<<"$dialogs_dev_files" || fail "$f missing from the dialogs -dev package"
done
grep -q "Session.h\|Lookup.h\|ErrorDialog.h" <<<"$dev_files" && fail "dialog headers in the services -dev package"
grep -q "Soap.h\|PesagemAbateConfig.cmake" <<<"$dialogs_dev_files" && fail "services files in the dialogs -dev package"
grep -q "libpesagemabate-services0 (= $version)" < <(dpkg-deb -f "$dev" Depends) || fail "-dev does not depend on its run-time package"
dialogs_dev_depends=$(dpkg-deb -f "$dialogs_dev" Depends)
for p in "libpesagemabate-dialogs0 (= $version)" "libpesagemabate-services-dev (= $version)" qt6-base-dev; do
  grep -qF "$p" <<<"$dialogs_dev_depends" || fail "the dialogs -dev package does not depend on $p: $dialogs_dev_depends"
done
dialogs_depends=$(dpkg-deb -f "$dialogs" Depends)
for p in "libpesagemabate-services0 (= $version)" libqt6widgets6 libpq5; do
  grep -qF "$p" <<<"$dialogs_depends" || fail "the dialogs run-time package does not depend on $p: $dialogs_depends"
done
grep -q "include/pesagemabate" <<<"$contents" && fail "headers in the station package"

api=$root/api
mkdir -p "$api"
for d in "$runtime" "$dev" "$dialogs" "$dialogs_dev"; do dpkg-deb -x "$d" "$api"; done
for name in services dialogs; do
  lib=$api/usr/lib/libpesagemabate-$name.so.$version
  soname=$(objdump -p "$lib" | awk '$1 == "SONAME" {print $2}')
  [ "$soname" = "libpesagemabate-$name.so.0" ] || fail "SONAME $soname"
  # Only the public API is visible: names of namespace pesagemabate (and their type information).
  # (The version node's own name is the one other defined symbol.)
  hidden=$(nm -DC --defined-only "$lib" | cut -d' ' -f3- | grep -v "pesagemabate::" | grep -v "^PESAGEMABATE_0\b" || true)
  [ -z "$hidden" ] || fail "libpesagemabate-$name exports more than its API: $hidden"
  # Found beside each other from any prefix; every symbol in the ABI's version node.
  # (Read whole, then tested: grep -q closing the pipe early fails the pipeline under pipefail.)
  runpath=$(objdump -p "$lib" | awk '$1 == "RUNPATH" {print $2}')
  [ "$runpath" = '$ORIGIN' ] || fail "libpesagemabate-$name has no \$ORIGIN run path: $runpath"
  unversioned=$(objdump -T "$lib" | awk '$2 == "g" && $4 != "*UND*" && $(NF-1) != "PESAGEMABATE_0" {print $NF}' | grep -v "^PESAGEMABATE_0$" || true)
  [ -z "$unversioned" ] || fail "libpesagemabate-$name exports outside the version node PESAGEMABATE_0: $unversioned"
done
# A package built against a library depends on its run-time package through its shlibs file.
for d in "$runtime" "$dialogs"; do
  shlibs=$(dpkg-deb -I "$d" shlibs 2>&1 || true)
  grep -q "^libpesagemabate-" <<<"$shlibs" || fail "no shlibs file in $(basename "$d"): $shlibs"
done
lib=usr/lib/libpesagemabate-services.so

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
export PKG_CONFIG_PATH="$api/usr/lib/pkgconfig"
# The headers ask a caller for C++17 at most, and pkg-config forces no standard on it.
cflags=$(pkg-config --cflags pesagemabate-services pesagemabate-dialogs)
! grep -q -- "-std=" <<<"$cflags" || fail "a pkg-config file forces a C++ standard: $cflags"
for header in Soap.h Pix.h BrCode.h Error.h Export.h Version.h Session.h Lookup.h ErrorDialog.h; do
  printf '#include <pesagemabate/%s>\n#include <pesagemabate.h>\n' "$header" |
    c++ -std=c++17 -Wall -Werror -fsyntax-only -x c++ - $(pkg-config --cflags pesagemabate-dialogs) ||
    fail "pesagemabate/$header does not compile as C++17 beside pesagemabate.h"
done
bash -c 'c++ $3 "$1" -o "$2" $(pkg-config --cflags --libs pesagemabate-services)' _ \
  "$src/examples/pix-brcode.cpp" "$api/pix-brcode-pc" "$sanitize" || fail "example with pkg-config"
bash -c 'c++ $3 -fPIC "$1" -o "$2" $(pkg-config --cflags --libs pesagemabate-dialogs)' _ \
  "$src/examples/lookup-table.cpp" "$api/lookup-table-pc" "$sanitize" || fail "dialogs example with pkg-config"
for program in "$api/examples/pix-brcode" "$api/pix-brcode-pc"; do
  code=$("$program" "https://pix.example.com/qr/v2/cobv/9d36b84f" TX42 2>&1) || fail "$program: $code"
  grep -q "pix.example.com/qr/v2/cobv/9d36b84f" <<<"$code" && grep -q "0504TX42" <<<"$code" || fail "$program: $code"
done
exec 3< <(python3 "$src/scripts/soap-loopback.py" 3)
read -r -t 20 port <&3 || fail "no loopback SOAP service"
answer=$("$api/examples/soap-call" "http://127.0.0.1:$port/rotas.asmx" L7 2>&1) || fail "soap-call: $answer"
grep -qx "getRotas: rotas do lote L7" <<<"$answer" || fail "soap-call: $answer"
# An array of structs by multi-reference, the integer argument written as xsd:int, and a fault.
grep -qx "NFeStruct chave=xsd:int 2 nnf=1 cnpj=12345678000195" <<<"$answer" || fail "soap-call structs: $answer"
grep -qx "NFeStruct chave=B nnf=2 cnpj=12345678000195" <<<"$answer" || fail "soap-call structs: $answer"
grep -qx 'fault Server.userException: Nota não armazenada <erro xmlns="urn:U_SDM">chave 42</erro>' <<<"$answer" ||
  fail "soap-call fault: $answer"

# The Pix charge against the tests' provider on loopback, which the example finds through the
# installation settings the provider wrote; the provider lists what it was asked.
pix_home=$root/pix-config
mkdir -p "$pix_home"
coproc PIX { exec "$pix_provider" "$pix_home" 2>"$root/pix-provider.log"; }
read -r -t 60 ready <&"${PIX[0]}" && [ "$ready" = ready ] || { cat "$root/pix-provider.log" >&2; fail "no loopback Pix provider"; }
charge=$(set -a && . "$pix_home/pix-account.env" && XDG_CONFIG_HOME="$pix_home" "$api/examples/pix-charge" 10.50 2>&1) ||
  fail "pix-charge: $charge"
eval "exec ${PIX[1]}>&-"
asked=""
while read -r -t 20 line <&"${PIX[0]}"; do asked+="$line"$'\n'; done
txid=$(sed -n 's/^txid \([0-9a-f]\{32\}\)$/\1/p' <<<"$charge")
[ -n "$txid" ] || fail "pix-charge gave no txid: $charge"
grep -qx "PUT /cob/$txid" <<<"$asked" || fail "the provider was not asked for charge $txid: $asked"
grep -qx "location pix.example.com/qr/v2/9d36b84fc70b478fb95c12729b90ca25" <<<"$charge" || fail "pix-charge location: $charge"
grep -qx "provider code 00020101021226830014copia-e-cola" <<<"$charge" || fail "pix-charge provider code: $charge"
grep -q "^br code 000201.*0014br.gov.bcb.pix2554pix.example.com/qr/v2/9d36b84fc70b478fb95c12729b90ca25.*6304[0-9A-F]\{4\}$" <<<"$charge" ||
  fail "pix-charge BR Code: $charge"
PIX_PID=""

# The lookup dialog on a table of the migrated database, on the offscreen platform: one row
# matches and is printed; with several the lookup is cancelled and the program says so.
psql -X -q -h "$socket" -d "$db" -c "INSERT INTO orvex_ven.entidade (id_entidade, nome) VALUES
  (11, 'AGROPECUÁRIA BOA VISTA'), (12, 'FAZENDA SANTA LUZIA'), (13, 'JOÃO PEREIRA DA SILVA')"
for program in "$api/examples/lookup-table" "$api/lookup-table-pc"; do
  row=$(QT_QPA_PLATFORM=offscreen timeout 60 "$program" "host=$socket dbname=$db" "luzia" 2>"$root/lookup.log") ||
    fail "$program: $row $(cat "$root/lookup.log")"
  [ "$row" = $'12\tFAZENDA SANTA LUZIA' ] || fail "$program chose: $row $(cat "$root/lookup.log")"
done
several=$(QT_QPA_PLATFORM=offscreen timeout 60 "$api/examples/lookup-table" "host=$socket dbname=$db" "a" 2>&1) &&
  fail "lookup-table chose one of several rows: $several"
grep -q "no single row" <<<"$several" || fail "lookup-table with several rows: $several"
echo "examples built from the extracted run-time and -dev packages and ran: $(head -2 <<<"$answer" | tail -1); charge $txid; row $row"
