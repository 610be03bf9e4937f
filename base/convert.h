// The text and number conversions and the date mask shared by the settings
// file, the menus and the dialogs.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>

// Leading blanks and tabs, an optional sign, then decimal digits, "$" and hex
// digits or "%" and binary digits; stops at the first misfit, no digits give
// 0, and the value wraps around in 32 bits.
int32_t TextToInt(const char* text, size_t length);
int32_t TextToInt(const char* text);

// Signed decimal without leading zeros or plus sign.
std::string IntToText(int32_t value);

struct DateFields {
    int32_t year, month, day, hour, minute, second;
};

// Timestamps count seconds since 1970-01-01 00:00:00 of local time as if it
// were UTC, in 64 bits so that dates past 2038 keep working.
DateFields SplitTimestamp(int64_t timestamp);
int64_t JoinTimestamp(const DateFields& fields);

// Replaces %yyyy %yy %mm %dd %hh %ii %ss (any letter case) by the fields of
// the timestamp, two-digit ones with a leading zero; copies everything else.
std::string FormatDate(const char* mask, int64_t timestamp);
