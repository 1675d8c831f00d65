// What every rejected command line must look like.
#pragma once

#include "app/cli.hpp"

#include <gtest/gtest.h>

#include <string>

namespace olgui::testing {

// Status 2, nothing on standard output, and one line on standard error
// that starts "olgui: " and names `names`.
inline void expect_usage_error(const ParsedCommandLine& p, const std::string& names) {
    EXPECT_EQ(p.exit_status, 2);
    EXPECT_EQ(p.error.find('\n'), std::string::npos);
    EXPECT_EQ(p.error.rfind("olgui: ", 0), 0u) << p.error;
    EXPECT_NE(p.error.find(names), std::string::npos) << p.error;
    EXPECT_EQ(p.output, "");
}

} // namespace olgui::testing
