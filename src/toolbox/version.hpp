// Which build made a result: the version, and the source revision it was
// built from ("unknown" outside a checkout). Results change only with these.
#pragma once

#if __has_include("olgui_revision.h")
#include "olgui_revision.h"
#endif

#ifndef OLGUI_VERSION
#define OLGUI_VERSION "unknown"
#endif
#ifndef OLGUI_REVISION
#define OLGUI_REVISION "unknown"
#endif

namespace olgui {

constexpr const char* program_version = OLGUI_VERSION;
constexpr const char* source_revision = OLGUI_REVISION;

} // namespace olgui
