// Time values to and from time text.
#pragma once

#include <ctime>

namespace BP {

// Writes t, broken down as UTC, into buffer. format "YYYYMMDDhhmmss" writes
// that layout, "YYYYMMDDThhmmssZ" the ISO basic layout, anything else
// "YYYY-MM-DD hh:mm:ss". Null for a null argument, t <= 0, a buffer shorter
// than the format text plus its terminator, or text that does not fit.
char* time2str(char* buffer, int size, time_t t, const char* format);

// Reads the first 14 characters as "YYYYMMDDhhmmss" in local time (no
// daylight saving). -1 for null, shorter text or a non-digit among them.
time_t str2time(const char* text);

}  // namespace BP
