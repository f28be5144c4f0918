#!/usr/bin/env bash
# Builds the Debian package of a build tree and checks it the way a plant would meet it: its files
# and declared dependencies (dpkg-deb), then the programs run from an extracted copy (no install):
# pesagem-host --help finds the module beside itself, pesagem-db-migrate applies the schema to a
# new database of the test cluster.
#   check-package.sh BUILD_DIR PG_SOCKET_DIR
set -euo pipefail
build=${1:?build dir}
socket=${2:?postgres socket dir}
src=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$build/pesagem-abate_${version}_amd64.deb"
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -f "$deb"
cmake --build "$build" --target package >"$build/package.log" 2>&1 || { tail -30 "$build/package.log" >&2; fail "package target"; }
[ -f "$deb" ] || fail "no $deb"
echo "built $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"

contents=$(dpkg-deb -c "$deb" | awk '{print $6 ($7 ? " " $7 " " $8 : "")}')
for f in ./usr/lib/pesagem-abate/libpesagemabate.so ./usr/bin/pesagem-host ./usr/bin/scale-sim ./usr/bin/ecotrace-sim \
  ./usr/bin/printer-sink ./usr/share/pesagem-abate/db/migrate.sh ./usr/share/pesagem-abate/sounds/confirmado.wav \
  ./usr/share/pesagem-abate/sounds/erro.wav ./usr/share/applications/pesagem-abate.desktop \
  ./usr/share/icons/hicolor/scalable/apps/pesagem-abate.svg ./usr/share/doc/pesagem-abate/README.md ./usr/include/pesagemabate.h; do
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

help=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/pesagem-host" --help 2>&1) || fail "pesagem-host --help: $help"
grep -q -- "--db <CONNINFO>" <<<"$help" || fail "pesagem-host --help lists no --db: $help"
grep -qF "$root/usr/lib/pesagem-abate/libpesagemabate.so" <<<"$help" ||
  fail "the extracted pesagem-host does not take the module beside it: $help"

psql -X -q -h "$socket" -d postgres -c "CREATE DATABASE $db"
out=$("$root/usr/bin/pesagem-db-migrate" "host=$socket dbname=$db" 2>&1) || fail "pesagem-db-migrate: $out"
applied=$(psql -X -At -h "$socket" -d "$db" -c "SELECT count(*) FROM orvex.schema_version")
[ "$applied" = "$(ls "$src"/db/schema/*.sql | wc -l)" ] || fail "pesagem-db-migrate applied $applied files: $out"
echo "extracted pesagem-host --help ran; pesagem-db-migrate applied $applied schema files"
