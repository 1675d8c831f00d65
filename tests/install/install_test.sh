#!/bin/sh
# Installs the build folder BUILD into a scratch prefix, runs the installed
# programs and reads the manual pages, then builds the toolbox example of
# SOURCE against the prefix (toolbox_example.sh). PYTHON is the build's
# Python, for the module installed under the prefix.
set -eu
BUILD=$1 SOURCE=$2 PYTHON=${3:-/usr/bin/python3}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$BUILD/CMakeCache.txt")

cmake --install "$BUILD" --prefix "$prefix" >/dev/null
"$prefix/bin/olgui" --version | grep -q '^olgui [0-9.]* (revision '
"$prefix/bin/olgui-plot" --help >/dev/null
man -l "$prefix/share/man/man1/olgui.1.gz" 2>&1 | grep -q 'olgui sweep'
man -l "$prefix/share/man/man1/olgui-plot.1.gz" 2>&1 | grep -q 'RESULTS.json'
# The Debian packages' own files are theirs alone.
if [ -e "$prefix/share/doc/olgui/copyright" ]; then
    echo "make install installs the Debian copyright file" >&2
    exit 1
fi
test -f "$prefix/share/doc/olgui/README.md"
test -f "$prefix/share/doc/olgui/docs/toolbox.md"

# An installed olgui runs a scenario from anywhere.
mkdir "$scratch/run"
cp "$SOURCE/tests/data/scen3/Parameter.txt" "$SOURCE/tests/data/scen3/germanprod.txt" "$scratch/run"
(cd "$scratch/run" && OMP_NUM_THREADS=2 "$prefix/bin/olgui" --quiet --iterations 1 >/dev/null)
test -s "$scratch/run/fa1a.txt"
# So does the Python module, from the prefix's Python path.
(cd "$scratch/run" && OMP_NUM_THREADS=2 PYTHONPATH="$prefix/lib/python3/dist-packages" "$PYTHON" -c '
import olgui
assert olgui.__file__.startswith("'"$prefix"'"), olgui.__file__
print(olgui.Economy.from_folder(".").solve(iterations=1).kbar)' >/dev/null)
head -1 "$prefix/bin/olgui-plot" | grep -qx "#!$PYTHON" || { echo "olgui-plot runs on another Python" >&2; exit 1; }

sh "$(dirname "$0")/toolbox_example.sh" "$prefix" "$libdir" "$SOURCE" "$scratch"
echo "installed, ran and built against $prefix"
