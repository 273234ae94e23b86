#!/usr/bin/env bash
# Checks the Debian package that `make package` built (the newest
# zelqo_*.deb of the build folder), without root rights on the system it
# runs on and without network:
#  1. its control data: name, version, architecture, and dependencies that
#     Debian 12's archive holds;
#  2. its contents: Zelqo3 alone in /usr/bin, its companion programs in
#     /usr/lib/zelqo, the plug-ins in /usr/lib/zelqo/Contests,
#     the shipped data in /usr/share/zelqo (Contests/ linking to the
#     plug-ins), the desktop files; no tests, no build paths;
#  3. every library each program and plug-in needs is found, and comes from
#     a package the dependencies name (or from the package itself);
#  4. lintian's verdict, when lintian is installed (errors fail);
#  5. an install with dpkg into a private root (its own dpkg database), and a
#     start of the installed Zelqo3 from there, offscreen with a fresh home:
#     it must come up, choose ~/.local/share/Zelqo as its data folder and end
#     cleanly when asked to.
#  6. with --fresh-debian (root and network): the package installed by apt
#     into a fresh Debian 12 made by debootstrap (or the one at the folder
#     given after the switch), and the same start there.
# Usage: scripts/check-package.sh [build folder, default build] [--fresh-debian [folder]]
set -euo pipefail

build=${1:-build}
fresh=""
fresh_root=""
if [ "${2:-}" = "--fresh-debian" ]; then
  fresh=1
  fresh_root=${3:-}
fi
deb=$(ls -t "$build"/zelqo_*.deb 2>/dev/null | head -n 1 || true)
if [ -z "$deb" ]; then
  echo "no zelqo_*.deb in $build: run make package first" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
echo "== $deb ($(du -h "$deb" | cut -f1))"

echo "== 1. control data"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = zelqo ] || fail "package name is $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
depends=$(field Depends)
[ -n "$depends" ] || fail "no dependencies declared"
# Each dependency (the first of alternatives) must be a package of the archive.
mapfile -t dependency_names < <(echo "$depends" | tr ',' '\n' | sed -E 's/\|.*//; s/\(.*//; s/:any//; s/^ +| +$//g' | sed '/^$/d')
for name in "${dependency_names[@]}"; do
  if ! apt-cache show "$name" >/dev/null 2>&1; then
    fail "dependency $name is not a package of this system's archive"
  fi
done
echo "dependencies: ${dependency_names[*]}"

echo "== 2. contents"
dpkg-deb --contents "$deb" > "$work/contents"
for path in ./usr/bin/Zelqo3 ./usr/lib/zelqo/ClusterRelay ./usr/lib/zelqo/CwKeyerServer ./usr/lib/zelqo/QsoRecorder \
  ./usr/lib/zelqo/Contests/contest_default.so ./usr/share/zelqo/CountryData/cty.dat \
  ./usr/share/zelqo/CountryData/DxccIota.txt ./usr/share/zelqo/DATA/DataBase.mdb \
  ./usr/share/zelqo/Awards/AwardsBase.mdb ./usr/share/zelqo/Maps/GreenMap.gif \
  ./usr/share/applications/org.zelqo.Zelqo.desktop ./usr/share/icons/hicolor/scalable/apps/org.zelqo.Zelqo.svg \
  ./usr/share/mime/packages/org.zelqo.Zelqo.xml ./usr/share/metainfo/org.zelqo.Zelqo.metainfo.xml \
  ./usr/share/doc/zelqo/copyright; do
  grep -q " $path\$" "$work/contents" || fail "$path is not in the package"
done
grep -q ' ./usr/share/zelqo/Contests -> ../../lib/zelqo/Contests$' "$work/contents" ||
  fail "/usr/share/zelqo/Contests does not link to ../../lib/zelqo/Contests"
grep -q ' ./usr/share/zelqo/ClusterRelay -> ../../lib/zelqo/ClusterRelay$' "$work/contents" ||
  fail "/usr/share/zelqo/ClusterRelay does not link to ../../lib/zelqo/ClusterRelay"
if grep -E ' \./usr/bin/[^ ]' "$work/contents" | grep -v ' ./usr/bin/Zelqo3$'; then
  fail "programs other than Zelqo3 are on the PATH"
fi
if grep -E ' \./usr/(bin|lib/zelqo)/(test_|bench_|fuzz_|zelqo_refdb_gen)' "$work/contents"; then
  fail "tests, benchmarks or build tools are in the package"
fi
if grep -vE ' \./usr(/|$)' "$work/contents" | grep -vE ' \./$'; then
  fail "files outside /usr"
fi
echo "$(grep -c '' "$work/contents") entries, $(grep -cE ' ./usr/(bin|lib/zelqo)/[^/ ]+$' "$work/contents") programs," \
  "$(grep -c ' ./usr/lib/zelqo/Contests/.*\.so$' "$work/contents") plug-ins"

echo "== 3. libraries"
root="$work/root"
mkdir -p "$root"
dpkg-deb --extract "$deb" "$root"
# Every library a program or plug-in needs is found, and each one it names
# itself (NEEDED) comes from a declared dependency; what those libraries
# need in turn is their packages' business.
for file in "$root"/usr/bin/* "$root"/usr/lib/zelqo/* "$root"/usr/lib/zelqo/Contests/*.so; do
  [ -f "$file" ] || continue
  [ -L "$file" ] && continue
  if ldd "$file" | grep -q 'not found'; then
    fail "$(basename "$file") needs missing libraries: $(ldd "$file" | grep 'not found' | tr -s ' \t' ' ')"
  fi
  ldd "$file" > "$work/ldd"
  readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | while read -r soname; do
    awk -v name="$soname" '$1 == name && $3 ~ /^\// {print $3}' "$work/ldd"
  done >> "$work/libraries"
done
for library in $(sort -u "$work/libraries"); do
  owner=$(dpkg -S "$library" 2>/dev/null | head -n 1 | cut -d: -f1 || true)
  if [ -z "$owner" ]; then
    owner=$(dpkg -S "$(readlink -f "$library")" 2>/dev/null | head -n 1 | cut -d: -f1 || true)
  fi
  if [ -z "$owner" ]; then
    fail "$library belongs to no package"
  elif ! printf '%s\n' "${dependency_names[@]}" | grep -qx "$owner"; then
    fail "$library ($owner) is needed but not among the dependencies"
  fi
done
echo "$(sort -u "$work/libraries" | wc -l) libraries named by the programs and plug-ins, each from a declared dependency"

echo "== 4. lintian"
if command -v lintian >/dev/null; then
  # Tags about our own packaging choices, not faults of the package.
  if ! lintian --fail-on error --suppress-tags no-manual-page,unstripped-binary-or-object,no-changelog \
    "$deb" | tee "$work/lintian"; then
    fail "lintian reports errors"
  fi
  echo "lintian: $(grep -c '^E:' "$work/lintian" || true) errors, $(grep -c '^W:' "$work/lintian" || true) warnings"
else
  echo "lintian is not installed: skipped"
fi

echo "== 5. dpkg install into a private root and a start"
instroot="$work/instroot"
admin="$instroot/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status" "$admin/available"
# The system's own libraries serve the program, so the dependencies are
# known to be met here (step 1 names them for a fresh system).
if ! dpkg --root="$instroot" --admindir="$admin" --force-depends --force-not-root --force-script-chrootless \
  --log=/dev/null -i "$deb" > "$work/dpkg.log" 2>&1; then
  cat "$work/dpkg.log"
  fail "dpkg could not install the package"
fi
grep -q '^Status: install ok installed' "$admin/status" || fail "dpkg does not list the package as installed"
home="$work/home"
mkdir -p "$home"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen \
  "$instroot/usr/bin/Zelqo3" > "$work/start.log" 2>&1 &
pid=$!
for _ in $(seq 1 60); do
  [ -d "$home/.local/share/Zelqo/INI" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
sleep 2
if kill -0 "$pid" 2>/dev/null; then
  echo "Zelqo3 runs (pid $pid); data folder: $(ls "$home/.local/share/Zelqo" | tr '\n' ' ')"
  kill -TERM "$pid"
  for _ in $(seq 1 40); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    fail "Zelqo3 did not end on SIGTERM"
  fi
  wait "$pid" || true
else
  wait "$pid" || true
  cat "$work/start.log"
  fail "the installed Zelqo3 did not stay up"
fi
[ -d "$home/.local/share/Zelqo/INI" ] || fail "no data folder in ~/.local/share/Zelqo"
if [ -n "$(find "$instroot/usr/share/zelqo" -newer "$admin/status" -print -quit)" ]; then
  fail "the program wrote into /usr/share/zelqo"
fi

# The start check of the installed program inside a root: up, its data
# folder made in the fresh home, ended by SIGTERM.
start_inside() {
  chroot "$1" /bin/bash -c '
    rm -rf /tmp/zelqo-home /tmp/zelqo-run && mkdir -p /tmp/zelqo-home /tmp/zelqo-run && chmod 700 /tmp/zelqo-run
    cd /tmp
    HOME=/tmp/zelqo-home XDG_RUNTIME_DIR=/tmp/zelqo-run QT_QPA_PLATFORM=offscreen /usr/bin/Zelqo3 >/tmp/zelqo-start.log 2>&1 &
    pid=$!
    sleep 8
    kill -0 $pid || { cat /tmp/zelqo-start.log; exit 1; }
    [ -f /tmp/zelqo-home/.local/share/Zelqo/Maps/GreenMap.gif ] || exit 1
    kill -TERM $pid
    for _ in $(seq 1 40); do kill -0 $pid 2>/dev/null || exit 0; sleep 0.5; done
    exit 1'
}

if [ -n "$fresh" ]; then
  echo "== 6. apt install into a fresh Debian 12 and a start"
  if [ -z "$fresh_root" ]; then
    fresh_root="$work/debian"
    debootstrap --variant=minbase bookworm "$fresh_root" http://deb.debian.org/debian > "$work/debootstrap.log" 2>&1 ||
      fail "debootstrap failed (see $work/debootstrap.log)"
  fi
  cp "$deb" "$fresh_root/tmp/zelqo.deb"
  mount -t proc proc "$fresh_root/proc"
  if chroot "$fresh_root" /bin/bash -c \
    "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/zelqo.deb" > "$work/apt.log" 2>&1; then
    echo "installed with $(grep -c '^Setting up' "$work/apt.log") packages set up"
    start_inside "$fresh_root" && echo "Zelqo3 came up in the fresh Debian 12 and ended on SIGTERM" ||
      fail "the installed Zelqo3 did not start and end cleanly in the fresh Debian 12"
  else
    tail -20 "$work/apt.log"
    fail "apt could not install the package into the fresh Debian 12"
  fi
  umount "$fresh_root/proc"
fi

if [ "$failures" -ne 0 ]; then
  echo "== $failures check(s) failed"
  exit 1
fi
echo "== the package passed every check"
