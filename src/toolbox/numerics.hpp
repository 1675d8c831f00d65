// The toolbox's general numerical and statistical routines, which the
// model itself does not use: a bounded Newton solver for systems, the
// Hodrick-Prescott filter and correlations, and Markov chains.
#pragma once

#include "toolbox/markov.hpp"
#include "toolbox/newton_system.hpp"
#include "toolbox/trend_filter.hpp"
