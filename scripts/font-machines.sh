#!/usr/bin/env bash
# Runs the screen tests on stand-in machines with different fonts installed and checks that the
# screens come out the same on each: every test passes and every picture the tests save
# (build/screens-png/) has the same size on all of them, within the 1024 x 768 screen area.
#
#   scripts/font-machines.sh [BUILD_DIR]        default: build/ (as scripts/test.sh)
#
# A machine is a fontconfig file (FONTCONFIG_FILE) naming font folders:
#   plain    DejaVu and fonts-liberation2 (what scripts/deps.sh installs)
#   common   the same with fonts-noto-mono and fonts-urw-base35, which desktops and printing
#            tools pull in
#   crowded  the same with fonts-liberation, fonts-croscore, fonts-noto-mono and
#            fonts-urw-base35: other faces called Liberation Sans and Liberation Mono, and
#            Arimo and Cousine, which also answer to "Arial" and "Courier New"
#   unlisted DejaVu, fonts-noto-mono and fonts-urw-base35, fonts-liberation2 not in the font
#            configuration (Cordalis reads its files all the same): where the screens changed
#            most before they brought their own faces
# The packages are fetched with apt-get download and unpacked into a scratch folder
# (CORDALIS_FONT_MACHINES, default /tmp/cordalis-font-machines); nothing is installed. The
# build needs what scripts/deps.sh installs.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build}
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
scratch=${CORDALIS_FONT_MACHINES:-/tmp/cordalis-font-machines}
packages=(fonts-liberation2 fonts-noto-mono fonts-urw-base35 fonts-liberation fonts-croscore)

source "$src/scripts/jobs.sh"
test_jobs=$(( jobs < 4 ? 4 : jobs ))
if [ -e "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" >/dev/null
else
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "$jobs"

mkdir -p "$scratch/debs"
for p in "${packages[@]}"; do
  if [ ! -d "$scratch/root/$p" ]; then
    (cd "$scratch/debs" && rm -f "${p}"_*.deb && apt-get download -q "$p")
    mkdir -p "$scratch/root/$p"
    dpkg-deb -x "$scratch/debs/${p}"_*.deb "$scratch/root/$p"
  fi
done
r=$scratch/root
liberation2=$r/fonts-liberation2/usr/share/fonts/truetype/liberation2
# The machine's own faces of the screens: the installed package, else the unpacked one.
if [ ! -e /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf ] && [ -z "${CORDALIS_FONT_DIR:-}" ]; then
  export CORDALIS_FONT_DIR=$liberation2
fi

# machine NAME FOLDER... [-- CONFIG...]: a fontconfig file with DejaVu, the folders and the
# package configuration files given, and the system's usual rules.
machine() {
  local name=$1 conf=$scratch/$1.conf; shift
  {
    echo '<?xml version="1.0"?>'
    echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
    echo '<fontconfig>'
    echo '  <dir>/usr/share/fonts/truetype/dejavu</dir>'
    local configs=0
    for a in "$@"; do
      if [ "$a" = -- ]; then configs=1
      elif ((configs)); then echo "  <include>$a</include>"
      else echo "  <dir>$a</dir>"
      fi
    done
    echo '  <include ignore_missing="yes">/etc/fonts/conf.d</include>'
    echo "  <cachedir>$scratch/cache-$name</cachedir>"
    echo '</fontconfig>'
  } >"$conf"
}
noto=$r/fonts-noto-mono/usr/share/fonts/truetype/noto
urw=("$r/fonts-urw-base35/usr/share/fonts/opentype/urw-base35" "$r/fonts-urw-base35/usr/share/fonts/type1/urw-base35")
# The rules fonts-urw-base35 switches on (its links in /etc/fonts/conf.d).
urw_rules=()
for link in "$r"/fonts-urw-base35/etc/fonts/conf.d/*.conf; do
  urw_rules+=("$r/fonts-urw-base35/usr/share/fontconfig/conf.avail/$(basename "$(readlink "$link")")")
done
machine plain "$liberation2"
machine common "$liberation2" "$noto" "${urw[@]}" -- "${urw_rules[@]}"
machine crowded "$liberation2" "$noto" "${urw[@]}" "$r/fonts-liberation/usr/share/fonts/truetype/liberation" \
  "$r/fonts-croscore/usr/share/fonts/truetype/croscore" -- "${urw_rules[@]}"
machine unlisted "$noto" "${urw[@]}" -- "${urw_rules[@]}"
machines=(plain common crowded unlisted)

# The width and height of a PNG file.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'; }

failed=0
for m in "${machines[@]}"; do
  echo "== $m: Arial is $(FONTCONFIG_FILE=$scratch/$m.conf fc-match -f '%{family[0]}' Arial)," \
       "Courier New is $(FONTCONFIG_FILE=$scratch/$m.conf fc-match -f '%{family[0]}' 'Courier New')"
  rm -rf "$build/screens-png" "$scratch/$m-png"
  FONTCONFIG_FILE=$scratch/$m.conf ctest --test-dir "$build" -L 'screens|files' -j "$test_jobs" \
    --output-on-failure >"$scratch/$m.log" 2>&1 || { failed=1; echo "tests failed: $scratch/$m.log"; }
  grep -E 'tests passed|tests failed' "$scratch/$m.log" || true
  cp -r "$build/screens-png" "$scratch/$m-png"
done

for f in "$scratch"/plain-png/*.png; do
  name=$(basename "$f")
  size=$(png_size "$f")
  w=${size%x*} h=${size#*x}
  report="$name: plain $size" differs=0
  ((w <= 1024 && h <= 768)) || differs=1
  for m in "${machines[@]:1}"; do
    other=missing
    [ -e "$scratch/$m-png/$name" ] && other=$(png_size "$scratch/$m-png/$name")
    report="$report, $m $other"
    [ "$other" = "$size" ] || differs=1
  done
  if ((differs)); then echo "$report"; failed=1; fi
done
if ((failed)); then
  echo "The screens differ between the machines (pictures in $scratch/*-png)"
  exit 1
fi
echo "Every screen test passed on each machine; every picture has the same size on each (pictures in $scratch/*-png)."
