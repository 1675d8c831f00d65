#!/bin/sh
# What the Makefile's commands for a user build and leave: `make run` (and
# the other commands that only run the program) builds the program alone,
# not the tests; `make fuzz` writes nothing where it is started, even where
# libFuzzer writes the logs of its jobs into the folder it runs in.
set -eu
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for target in run transition sweep grid-table; do
    builds=$(make -s -n -C "$source_dir" "$target" BUILD="$scratch/build" JOBS=1 |
             grep 'cmake --build') || { echo "make $target builds nothing"; exit 1; }
    echo "$builds" | while read -r line; do
        case "$line" in
            *"--target olgui "*) ;;
            *) echo "make $target builds more than the program: $line"; exit 1 ;;
        esac
    done
done

# Harnesses that behave as libFuzzer does with -jobs: a log of each job in
# the folder they run in, the statistics on their output.
mkdir -p "$scratch/fuzz-build/fuzz" "$scratch/started-here"
for name in param_reader profile_reader; do
    cat > "$scratch/fuzz-build/fuzz/fuzz_$name" <<'HARNESS'
#!/bin/sh
echo "#1 INITED" > fuzz-0.log
echo "stat::number_of_executed_units: 7"
HARNESS
    chmod +x "$scratch/fuzz-build/fuzz/fuzz_$name"
done
out=$(cd "$scratch/started-here" && "$source_dir/scripts/fuzz" "$scratch/fuzz-build" 1 2)
echo "$out" | grep -q "fuzz: param_reader: 7 inputs, no fault" || { echo "unexpected: $out"; exit 1; }
left=$(ls -A "$scratch/started-here")
[ -z "$left" ] || { echo "make fuzz left $left where it was started"; exit 1; }
echo "ok"
