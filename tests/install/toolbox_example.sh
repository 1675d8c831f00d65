#!/bin/sh
# Builds the toolbox examples of SOURCE against the toolbox installed under
# PREFIX, its libraries in PREFIX/LIBDIR, into the folder OUT and runs them:
# with CMake, shared and static, and with pkg-config as docs/toolbox.md
# says, the shared library found by its rpath alone. The examples of the
# routines print the same with either library, and docs/toolbox-*.md show
# each one's source and output as they are.
set -eu
PREFIX=$1 LIBDIR=$2 SOURCE=$3 OUT=$4

for linking in OFF ON; do
    cmake -S "$SOURCE/examples/toolbox" -B "$OUT/example-$linking" \
        -DCMAKE_PREFIX_PATH="$PREFIX" -DTOOLBOX_STATIC=$linking >/dev/null
    cmake --build "$OUT/example-$linking" >/dev/null
    env -u LD_LIBRARY_PATH "$OUT/example-$linking/toolbox_example" >/dev/null
done
examples="hpfilter corrx markovar checkbounds"
for example in $examples; do
    for linking in OFF ON; do
        env -u LD_LIBRARY_PATH "$OUT/example-$linking/$example" >"$OUT/$example-$linking.out"
    done
    cmp -s "$OUT/$example-OFF.out" "$OUT/$example-ON.out" ||
        { echo "$example prints otherwise with the static library" >&2; exit 1; }
done
# shellcheck disable=SC2086
python3 - "$SOURCE" "$OUT" $examples <<'EOF'
import pathlib, sys
source, out, examples = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3:]
docs = "".join(p.read_text() for p in sorted((source / "docs").glob("toolbox-*.md")))
for example in examples:
    code = (source / "examples" / "toolbox" / (example + ".cpp")).read_text()
    printed = (out / (example + "-OFF.out")).read_text()
    for what, block in (("source", "```cpp\n" + code + "```"), ("output", "```\n" + printed + "```")):
        if block not in docs:
            sys.exit(f"docs/toolbox-*.md lack the {what} of {example} as it is:\n{block}")
EOF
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
