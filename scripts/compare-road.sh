#!/usr/bin/env bash
# Runs the processing road with two builds of process-program on the same programs and
# compares every file that the two loads leave behind, byte for byte: every sample program of
# examples/programs, in slot 1 and in slot 2, each loaded after the one before as an operator
# would, and the nests of plates that road-program writes (with and without kerf on every
# second plate, and the 968 parts of the road benchmark's program when given).
#
#   scripts/compare-road.sh OLD_PROCESS_PROGRAM NEW_PROCESS_PROGRAM [ROAD_PROGRAM]
#
# ROAD_PROGRAM is the road-program generator (default build/bench/road-program, skipped when
# missing). Exit status 0 when every file agrees; 1 with the files that differ listed.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
old=$(realpath "$1")
new=$(realpath "$2")
gen=${3:-$src/build/bench/road-program}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One installation root per build, each with its own copy of the programs.
for side in old new; do
  mkdir -p "$work/$side"
  cp -a "$src/examples/root" "$work/$side/root"
  cp -a "$src/examples/programs" "$work/$side/programs"
  rm -f "$work/$side/root/"*.in
  printf '%s/\r\n%s/\r\nShapes\r\n1\r\n' "$work/$side/root" "$work/$side/programs" > "$work/$side/root/Control.cfg"
  if [ -x "$gen" ]; then
    mkdir -p "$work/$side/programs/Nest"
    "$gen" "$work/$side/programs/Nest" 508
    mv "$work/$side/programs/Nest/Plates.prg" "$work/$side/programs/Nest/Plates508.prg"
    "$gen" "$work/$side/programs/Nest" 40
    rm -f "$work/$side/programs/Nest/"*.ngc "$work/$side/programs/Nest/tool.tbl"
  fi
  # Programs that the road refuses, each at another pass: errors in the code; a kerf width that
  # shrinks an arc to nothing; a zigzag of sharp corners whose corner arcs need more records
  # than a block file holds; more table rows than a table can number.
  faults="$work/$side/programs/Faults"
  mkdir -p "$faults"
  printf '! ERRORS\r\nG71 G90\r\nG00 X100 Y100\r\nG01 X\r\nG77 Q\r\nM30\r\n' > "$faults/Errors.prg"
  printf '! SHEET : X1000 Y500\r\nG71 G90\r\nG40 K2\r\nG00 X100 Y100\r\nG31 T2=3\r\nG41 F2000\r\nG01 X101 Y100\r\nG03 I-1 J0\r\nG40\r\nG31 T2=0\r\nM30\r\n' > "$faults/Kerf.prg"
  { printf '! SHEET : X3000 Y1500\r\nG71 G90\r\nG40 K0.2\r\nG00 X10 Y10\r\nG31 T2=3\r\nG41 F2000\r\n'
    awk 'BEGIN { for (i = 1; i <= 17000; i++) printf "G01 X%.2f Y%d\r\n", 10 + i * 0.1, (i % 2) ? 60 : 10 }'
    printf 'G40\r\nG31 T2=0\r\nM30\r\n'; } > "$faults/Corners.prg"
  { printf '! SHEET : X3000 Y1500\r\nG71 G90\r\n'
    awk 'BEGIN { for (i = 1; i <= 16500; i++) printf "G31 T2=%d\r\n", i % 4 }'
    printf 'M30\r\n'; } > "$faults/Rows.prg"
  # A kerf width given after the first blocks and changed on the way: kerf must use the last.
  mkdir -p "$work/$side/programs/Widths"
  printf '! SHEET : X1000 Y500\r\nG71 G90\r\nG00 X10 Y10\r\nG31 T2=3\r\nG41 F2000\r\nG01 X50 Y10\r\nG01 X50 Y40\r\nG03 X40 Y50 R10\r\nG01 X10 Y10\r\nG40 K0.3\r\nG31 T2=0\r\nG00 X100 Y100\r\nG31 T2=3\r\nG41 F2000\r\nG01 X150 Y100\r\nG02 X150 Y60 R20\r\nG01 X100 Y100\r\nG40 K0.5\r\nG31 T2=0\r\nM30\r\n' > "$work/$side/programs/Widths/Late.prg"
  # The zigzag of too many corners with its width given only at its end.
  { printf '! SHEET : X3000 Y1500\r\nG71 G90\r\nG00 X10 Y10\r\nG31 T2=3\r\nG41 F2000\r\n'
    awk 'BEGIN { for (i = 1; i <= 17000; i++) printf "G01 X%.2f Y%d\r\n", 10 + i * 0.1, (i % 2) ? 60 : 10 }'
    printf 'G40 K0.2\r\nG31 T2=0\r\nM30\r\n'; } > "$work/$side/programs/Widths/Corners.prg"
  # The same with a width too large for its arcs only at the end.
  printf '! SHEET : X1000 Y500\r\nG71 G90\r\nG40 K0.2\r\nG00 X10 Y10\r\nG31 T2=3\r\nG41 F2000\r\nG01 X11 Y10\r\nG03 I-1 J0\r\nG40\r\nG31 T2=0\r\nG40 K3\r\nM30\r\n' > "$work/$side/programs/Widths/Grown.prg"
done

programs=$(cd "$work/old/programs" && find . -name '*.prg' | sed 's|^\./||' | sort)
failed=0
checked=0
for slot in 1 2; do
  for prg in $programs; do
    dir=$(dirname "$prg")
    name=$(basename "$prg" .prg)
    [ "$dir" = "." ] && continue   # the template is no program of a directory
    for side in old new; do
      bin=$old
      [ "$side" = new ] && bin=$new
      (cd "$work/$side/root" && "$bin" "$work/$side/root" "$slot" "$dir" "$name" > "$work/$side.out" 2>&1) || true
    done
    # What the tool printed names the root: compare it with the roots made alike.
    sed -i "s|$work/old|ROOT|g" "$work/old.out"
    sed -i "s|$work/new|ROOT|g" "$work/new.out"
    if ! cmp -s "$work/old.out" "$work/new.out"; then
      echo "differs: the output of slot $slot $dir/$name"
      diff "$work/old.out" "$work/new.out" | head -10
      failed=1
    fi
    while IFS= read -r file; do
      checked=$((checked + 1))
      if [ ! -e "$work/new/root/$file" ]; then
        echo "missing after the new build: slot $slot $dir/$name: $file"
        failed=1
      elif ! cmp -s <(sed "s|$work/old|ROOT|g" "$work/old/root/$file") \
                    <(sed "s|$work/new|ROOT|g" "$work/new/root/$file"); then
        echo "differs: slot $slot $dir/$name: $file"
        failed=1
      fi
    done < <(cd "$work/old/root" && find . -type f | sed 's|^\./||' | sort)
    extra=$(comm -13 <(cd "$work/old/root" && find . -type f | sort) <(cd "$work/new/root" && find . -type f | sort))
    if [ -n "$extra" ]; then
      echo "only after the new build: slot $slot $dir/$name: $extra"
      failed=1
    fi
    echo "slot $slot $dir/$name: $(tail -n 1 "$work/new.out")"
  done
done
echo "$checked file comparisons"
exit $failed
