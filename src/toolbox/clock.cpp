/*
 * Reads the system clock once per call of a local helper that splits it into calendar fields and
 * milliseconds, and hands those to pure functions that do the arithmetic and the formatting. The
 * elapsed-time text takes its seconds from the caller and reads no clock.
 */
#include "toolbox/clock.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace olgui {

namespace {

struct LocalTime {
    std::tm fields{};
    int32_t millisecond = 0;
};

LocalTime local_now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    // Rounding down, not towards zero, keeps the millisecond part within 0..999.
    const auto whole = floor<seconds>(now);
    LocalTime t;
    t.millisecond = static_cast<int32_t>(duration_cast<milliseconds>(now - whole).count());
    const std::time_t stamp = system_clock::to_time_t(whole);
    localtime_r(&stamp, &t.fields);
    return t;
}

// An integer right-aligned in w characters, w asterisks if it does not fit.
std::string int_field(int32_t v, int w) {
    char buf[16];
    const int len = std::snprintf(buf, sizeof buf, "%*d", w, v);
    // For example, 12345 in a width of 4 gives four asterisks, so the columns after it stay in
    // place.
    if (len > w) return std::string(static_cast<std::size_t>(w), '*');
    return buf;
}

} // namespace

float seconds_of_day(int32_t hour, int32_t minute, int32_t second, int32_t millisecond) {
    const int32_t whole = 3600 * hour + 60 * minute + second;
    // The sum is formed in double and rounded to float once: 1:01:01 and 500 ms give 3661.5.
    return static_cast<float>(whole + 0.001 * millisecond);
}

float seconds_since(float now, float offset) {
    float t = now - offset;
    // An offset of 86390 read at 10 gives -86380, then 20. One day is added at most.
    if (t < 0.0f) t = t + 86400.0f;
    return t;
}

float SECNDS(float offset) {
    const LocalTime t = local_now();
    return seconds_since(
        seconds_of_day(t.fields.tm_hour, t.fields.tm_min, t.fields.tm_sec, t.millisecond), offset);
}

std::string format_date(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute,
                        int32_t second) {
    std::string s = int_field(day, 2) + "." + int_field(month, 2) + "." + int_field(year, 4) +
                    "  " + int_field(hour, 2) + " Uhr " + int_field(minute, 2) + " Minuten und " +
                    int_field(second, 2) + " Sekunden";
    // With every field at its width the text has 45 characters, so five blanks follow.
    s.resize(50, ' ');
    return s;
}

std::string MYDATE() {
    // Date and time come from two readings, as they always have.
    const std::tm date = local_now().fields;
    const std::tm time = local_now().fields;
    // tm_mon counts from 0 and tm_year from 1900.
    return format_date(date.tm_mday, date.tm_mon + 1, date.tm_year + 1900, time.tm_hour,
                       time.tm_min, time.tm_sec);
}

std::string clock_text(double seconds) {
    // The fraction is cut off, not rounded: 3725.9 becomes 3725 and prints as 1:02:05. Hours run
    // on past 24.
    const long long s = seconds > 0 && std::isfinite(seconds) ? static_cast<long long>(seconds) : 0;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

} // namespace olgui
