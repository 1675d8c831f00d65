#!/bin/sh
# Builds the toolbox example of SOURCE against the toolbox installed under
# PREFIX, its libraries in PREFIX/LIBDIR, into the folder OUT and runs it:
# with CMake, shared and static, and with pkg-config as docs/toolbox.md
# says, the shared library found by its rpath alone.
set -eu
PREFIX=$1 LIBDIR=$2 SOURCE=$3 OUT=$4

for linking in OFF ON; do
    cmake -S "$SOURCE/examples/toolbox" -B "$OUT/example-$linking" \
        -DCMAKE_PREFIX_PATH="$PREFIX" -DTOOLBOX_STATIC=$linking >/dev/null
    cmake --build "$OUT/example-$linking" >/dev/null
    env -u LD_LIBRARY_PATH "$OUT/example-$linking/toolbox_example" >/dev/null
done
if [ "$(readelf -d "$OUT/example-ON/toolbox_example" | grep -c olgui_toolbox)" != 0 ]; then
    echo "the static example needs the shared toolbox" >&2
    exit 1
fi

export PKG_CONFIG_PATH="$PREFIX/$LIBDIR/pkgconfig"
test "$(pkg-config --variable=exact_flags olgui_toolbox)" = "-fno-fast-math -ffp-contract=off"
# shellcheck disable=SC2046
${CXX:-c++} -std=c++20 -o "$OUT/example-pc" "$SOURCE/examples/toolbox/main.cpp" \
    $(pkg-config --cflags --libs olgui_toolbox) $(pkg-config --variable=exact_flags olgui_toolbox) \
    -Wl,-rpath,"$(pkg-config --variable=libdir olgui_toolbox)"
env -u LD_LIBRARY_PATH "$OUT/example-pc" >/dev/null
