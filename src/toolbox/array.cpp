#include "toolbox/array.hpp"
