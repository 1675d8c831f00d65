// The whole toolbox in one include: arrays, the key-value reader, grid,
// clock and date routines, the console line, the scalar root finder,
// Anderson acceleration and the further numerical and statistical
// routines. docs/toolbox.md and the pages it links describe each. Left
// out: the LAPACK declarations and the extent check, which only the
// toolbox's own sources use.
#pragma once

#include "toolbox/anderson.hpp"
#include "toolbox/array.hpp"
#include "toolbox/clock.hpp"
#include "toolbox/console_line.hpp"
#include "toolbox/digest.hpp"
#include "toolbox/fixpmn.hpp"
#include "toolbox/fixpmn_settings.hpp"
#include "toolbox/grid_count.hpp"
#include "toolbox/grid_split.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/integer_power.hpp"
#include "toolbox/markov.hpp"
#include "toolbox/newton_system.hpp"
#include "toolbox/number_text.hpp"
#include "toolbox/numerics.hpp"
#include "toolbox/param_reader.hpp"
#include "toolbox/replace_file.hpp"
#include "toolbox/text_file.hpp"
#include "toolbox/trend_filter.hpp"
#include "toolbox/utilities.hpp"
#include "toolbox/version.hpp"
