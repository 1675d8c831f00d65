#!/bin/sh
# Builds the Debian package of the build folder BUILD, unpacks it into a
# scratch root and runs what it installed: olgui, olgui-sweep-mpi,
# olgui-plot on a results file, and man on the page. SOURCE holds the cases.
set -eu
BUILD=$1 SOURCE=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$BUILD/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; exit 1; }
version=$(sed -n 's/^#define OLGUI_VERSION "\(.*\)"$/\1/p' "$BUILD/generated/olgui_revision.h")
deb=$scratch/package/olgui_${version}_$(dpkg --print-architecture).deb
test -f "$deb" || { echo "no $deb" >&2; ls "$scratch/package" >&2; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
for need in liblapack libgomp libopenmpi openmpi-bin python3-matplotlib; do
    case $depends in
    *"$need"*) ;;
    *) echo "the package does not depend on $need: $depends" >&2; exit 1 ;;
    esac
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
"$root/usr/bin/olgui" --version | grep -q "^olgui $version (revision "
if [ -x "$root/usr/bin/olgui-sweep-mpi" ]; then
    "$root/usr/bin/olgui-sweep-mpi" --version | grep -q "^olgui-sweep-mpi $version "
fi
man -l "$root/usr/share/man/man1/olgui.1" 2>&1 | grep -q 'EXIT STATUS'

mkdir "$scratch/run"
cp "$SOURCE/tests/data/scen3/Parameter.txt" "$SOURCE/tests/data/scen3/germanprod.txt" "$scratch/run"
cd "$scratch/run"
OMP_NUM_THREADS=2 "$root/usr/bin/olgui" --quiet --iterations 2 --json results.json >/dev/null
MPLBACKEND=Agg "$root/usr/bin/olgui-plot" results.json >/dev/null
test -s figures/sheet.pdf
echo "$(basename "$deb") installs and runs"
