#!/bin/sh
# Builds the Debian packages of the build folder BUILD, checks how their
# files and control fields are split, has lintian check them, unpacks them
# into one scratch root and runs what they installed: olgui,
# olgui-sweep-mpi, olgui-plot on a results file, man on every page, the
# Python module on the same scenario, and the toolbox example of SOURCE
# built against the root with CMake and with pkg-config. Needs no root:
# installing with apt is tried by hand. PYTHON is the build's Python.
set -eu
BUILD=$1 SOURCE=$2 PYTHON=${3:-/usr/bin/python3}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*" >&2; exit 1; }

cpack --config "$BUILD/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; exit 1; }
version=$(sed -n 's/^#define OLGUI_VERSION "\(.*\)"$/\1/p' "$BUILD/generated/olgui_revision.h")
major=${version%%.*}
arch=$(dpkg --print-architecture)
ma=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
lib=libolgui-toolbox$major
dev=libolgui-toolbox-dev
py=python3-olgui
for p in olgui $lib $dev $py; do
    test -f "$scratch/package/${p}_${version}_$arch.deb" ||
        { ls "$scratch/package" >&2; fail "no ${p}_${version}_$arch.deb"; }
done
deb() { echo "$scratch/package/${1}_${version}_$arch.deb"; }

# Each file in the package it belongs to.
for p in olgui $lib $dev $py; do
    dpkg-deb -c "$(deb $p)" | awk '$1 !~ /^d/ { print substr($6, 3) }' >"$scratch/$p.files"
    while read -r f; do
        case $p:$f in
        olgui:usr/bin/* | olgui:usr/share/man/man1/*.1.gz | olgui:usr/share/doc/olgui/*) ;;
        olgui:usr/share/olgui/python/* | olgui:$ma/olgui/*) ;;
        $lib:$ma/libolgui_toolbox.so.$major | $lib:$ma/libolgui_toolbox.so.$version) ;;
        $lib:usr/share/doc/$lib/*) ;;
        $dev:usr/include/olgui/* | $dev:$ma/libolgui_toolbox.a | $dev:$ma/libolgui_toolbox.so) ;;
        $dev:$ma/cmake/olgui_toolbox/* | $dev:$ma/pkgconfig/olgui_toolbox.pc) ;;
        $dev:usr/share/doc/$dev/*) ;;
        $py:usr/lib/python3/dist-packages/olgui/*.py) ;;
        $py:usr/lib/python3/dist-packages/olgui/_olgui.cpython-*.so) ;;
        $py:usr/share/doc/$py/*) ;;
        *) fail "$p holds $f, which is not its own" ;;
        esac
    done <"$scratch/$p.files"
    for f in usr/share/doc/$p/copyright usr/share/doc/$p/changelog.gz; do
        grep -qx "$f" "$scratch/$p.files" || fail "$p lacks $f"
    done
done
for f in $ma/libolgui_toolbox.so.$major; do
    grep -qx "$f" "$scratch/$lib.files" || fail "$lib lacks $f"
done
for f in $ma/libolgui_toolbox.so $ma/libolgui_toolbox.a $ma/pkgconfig/olgui_toolbox.pc \
    $ma/cmake/olgui_toolbox/olgui_toolboxConfig.cmake usr/include/olgui/toolbox/toolbox.hpp; do
    grep -qx "$f" "$scratch/$dev.files" || fail "$dev lacks $f"
done
grep -q '^usr/lib/python3/dist-packages/olgui/_olgui\.cpython-.*\.so$' "$scratch/$py.files" ||
    fail "$py lacks the module's compiled part"
# A manual page for every program.
for f in $(grep '^usr/bin/' "$scratch/olgui.files"); do
    page=usr/share/man/man1/$(basename "$f").1.gz
    grep -qx "$page" "$scratch/olgui.files" || fail "olgui lacks $page for $f"
done

# What each package needs; the library's shlibs file and ldconfig trigger,
# and no maintainer script.
needs() {
    depends=$(dpkg-deb -f "$(deb "$1")" Depends)
    shift
    for need in "$@"; do
        case ", $depends," in
        *", $need"[\ ,\|]*) ;;
        *) fail "the package does not depend on $need: $depends" ;;
        esac
    done
}
needs olgui libgomp1 python3-matplotlib
needs $lib liblapack3
needs $dev "$lib (= $version)" liblapack-dev
needs $py python3 python3-numpy python3-pandas libgomp1
grep -q '^usr/bin/olgui-sweep-mpi$' "$scratch/olgui.files" && needs olgui libopenmpi3 openmpi-bin
for p in olgui $lib $dev $py; do
    dpkg-deb --ctrl-tarfile "$(deb $p)" | tar -t | sed 's|^\./||' >"$scratch/$p.control"
    if grep -Eq '^(pre|post)(inst|rm)$' "$scratch/$p.control"; then
        fail "$p has maintainer scripts: $(tr '\n' ' ' <"$scratch/$p.control")"
    fi
done
test "$(dpkg-deb -f "$(deb $lib)" Section)" = libs || fail "$lib is not in the section libs"
test "$(dpkg-deb -f "$(deb $dev)" Section)" = libdevel || fail "$dev is not in the section libdevel"
test "$(dpkg-deb --info "$(deb $lib)" shlibs)" = "libolgui_toolbox $major $lib (>= $version)" ||
    fail "$lib's shlibs: $(dpkg-deb --info "$(deb $lib)" shlibs)"
dpkg-deb --info "$(deb $lib)" triggers | grep -qx 'activate-noawait ldconfig' ||
    fail "$lib has no ldconfig trigger"

# Debian's policy, as lintian checks it: no error, no warning.
command -v lintian >/dev/null || fail "no lintian (scripts/install-deps installs it)"
lintian --pedantic --fail-on error,warning "$(deb olgui)" "$(deb $lib)" "$(deb $dev)" "$(deb $py)" \
    >"$scratch/lintian.log" 2>&1 || { cat "$scratch/lintian.log" >&2; fail "lintian failed"; }

root=$scratch/root
for p in olgui $lib $dev $py; do dpkg-deb -x "$(deb $p)" "$root"; done
"$root/usr/bin/olgui" --version | grep -q "^olgui $version (revision "
if [ -x "$root/usr/bin/olgui-sweep-mpi" ]; then
    "$root/usr/bin/olgui-sweep-mpi" --version | grep -q "^olgui-sweep-mpi $version "
fi
for page in "$root"/usr/share/man/man1/*.1.gz; do
    man -l "$page" 2>&1 | grep -q 'EXIT STATUS' || fail "man -l $page shows no EXIT STATUS"
done

mkdir "$scratch/run"
cp "$SOURCE/tests/data/scen3/Parameter.txt" "$SOURCE/tests/data/scen3/germanprod.txt" "$scratch/run"
(
    cd "$scratch/run"
    OMP_NUM_THREADS=2 "$root/usr/bin/olgui" --quiet --iterations 2 --json results.json >/dev/null
    MPLBACKEND=Agg "$root/usr/bin/olgui-plot" results.json >/dev/null
    test -s figures/sheet.pdf
    # The module of the package gives the program's numbers.
    OMP_NUM_THREADS=2 PYTHONPATH="$root/usr/lib/python3/dist-packages" "$PYTHON" -c '
import json, olgui
ss = olgui.Economy.from_folder(".").solve(iterations=2)
assert olgui.__file__.startswith("'"$root"'"), olgui.__file__
assert ss.to_json() and json.loads(ss.to_json())["results"] == json.load(open("results.json"))["results"]
'
)

# The toolbox example against the development package.
sh "$(dirname "$0")/toolbox_example.sh" "$root/usr" "${ma#usr/}" "$SOURCE" "$scratch"
echo "olgui, $lib, $dev and $py $version split, pass lintian, unpack and run"
