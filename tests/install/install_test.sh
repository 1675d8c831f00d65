#!/bin/sh
# Installs the build folder BUILD into a scratch prefix, runs the installed
# programs and reads the manual page, then builds the toolbox example of
# SOURCE against the prefix: with CMake, shared and static, and with
# pkg-config.
set -eu
BUILD=$1 SOURCE=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

cmake --install "$BUILD" --prefix "$prefix" >/dev/null
"$prefix/bin/olgui" --version | grep -q '^olgui [0-9.]* (revision '
"$prefix/bin/olgui-plot" --help >/dev/null
man -l "$prefix/share/man/man1/olgui.1" 2>&1 | grep -q 'olgui sweep'
test -f "$prefix/share/doc/olgui/README.md"
test -f "$prefix/share/doc/olgui/docs/toolbox.md"

# An installed olgui runs a scenario from anywhere.
mkdir "$scratch/run"
cp "$SOURCE/tests/data/scen3/Parameter.txt" "$SOURCE/tests/data/scen3/germanprod.txt" "$scratch/run"
(cd "$scratch/run" && OMP_NUM_THREADS=2 "$prefix/bin/olgui" --quiet --iterations 1 >/dev/null)
test -s "$scratch/run/fa1a.txt"

for linking in OFF ON; do
    cmake -S "$SOURCE/examples/toolbox" -B "$scratch/example-$linking" \
        -DCMAKE_PREFIX_PATH="$prefix" -DTOOLBOX_STATIC=$linking >/dev/null
    cmake --build "$scratch/example-$linking" >/dev/null
    "$scratch/example-$linking/toolbox_example" >/dev/null
done
if [ "$(readelf -d "$scratch/example-ON/toolbox_example" | grep -c olgui_toolbox)" != 0 ]; then
    echo "the static example needs the shared toolbox" >&2
    exit 1
fi

flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs olgui_toolbox)
# shellcheck disable=SC2086
${CXX:-c++} -std=c++20 -o "$scratch/example-pc" "$SOURCE/examples/toolbox/main.cpp" $flags \
    -Wl,-rpath,"$prefix/lib"
"$scratch/example-pc" >/dev/null
echo "installed, ran and built against $prefix"
