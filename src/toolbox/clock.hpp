// The local clock: seconds since midnight and the date stamp of the report.
// The pure parts are separate so they can be checked without a clock.
#pragma once

#include <cstdint>
#include <string>

namespace olgui {

// Seconds since local midnight, with milliseconds, minus offset; a negative
// difference has 86400 added, so it falls back to a small value after
// midnight.
float SECNDS(float offset);

// 3600 hour + 60 minute + second + 0.001 millisecond, rounded to float.
float seconds_of_day(int32_t hour, int32_t minute, int32_t second, int32_t millisecond);
// now - offset in single precision, plus 86400 if negative.
float seconds_since(float now, float offset);

// The 50-character date stamp of the local date and time.
std::string MYDATE();

// "dd.mm.yyyy  hh Uhr mm Minuten und ss Sekunden", each number right-aligned
// with a leading blank (not zero), then blanks up to 50 characters.
std::string format_date(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute,
                        int32_t second);

// h:mm:ss of whole seconds; 0:00:00 for a negative or non-finite time.
std::string clock_text(double seconds);

} // namespace olgui
