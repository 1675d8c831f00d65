#!/bin/sh
# scripts/check-layers on a copy of the sources: the tree as it is passes;
# a toolbox header that includes a household header fails, and the line
# names the file; so does a folder the table of layers does not list.
set -eu
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/docs"
cp -R "$source_dir/src" "$scratch/src"
cp "$source_dir/docs/architecture.md" "$scratch/docs/"
check="$source_dir/scripts/check-layers"

"$check" "$scratch" || { echo "the tree as it is fails the check"; exit 1; }

printf '#include "household/foc.hpp"\n' >> "$scratch/src/toolbox/array.hpp"
if out=$("$check" "$scratch"); then
    echo "a toolbox header that includes a household header passed"; exit 1
fi
echo "$out" | grep -q '^src/toolbox/array.hpp:[0-9]*: includes household/' ||
    { echo "no line names the file: $out"; exit 1; }
sed -i '$d' "$scratch/src/toolbox/array.hpp"

mkdir "$scratch/src/extra"
if out=$("$check" "$scratch"); then echo "a folder without a row passed"; exit 1; fi
echo "$out" | grep -q '^src/extra/: no row' || { echo "unexpected: $out"; exit 1; }
echo "ok"
