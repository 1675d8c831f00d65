#!/bin/sh
# The toolbox shipped for other models holds nothing of this one: its
# shared library exports no symbol of our parameter keys, scenarios or
# parameter set, and no header of it names a key of Parameter.txt that
# only this model has.
set -eu
library=$1
source_dir=$2
symbols=$(nm -DC --defined-only "$library")
for name in ParameterSet parameter_keys read_parameter_set line_slips value_warnings \
            prices_given hours_given spending_given reads_scenario_keys fingerprint; do
    if echo "$symbols" | grep -q "olgui::.*$name"; then
        echo "$library exports $name"; exit 1
    fi
done
if grep -n -w -E 'gexpui|labor0|varw|varb|vartr|tr0|scen|gam0|gam1' \
        "$source_dir"/src/toolbox/*.hpp; then
    echo "a toolbox header names a key of Parameter.txt"; exit 1
fi
echo "ok"
