#include "base/convert.h"

static int32_t DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

int32_t TextToInt(const char* text, size_t length) {
    size_t i = 0;
    while (i < length && (text[i] == ' ' || text[i] == '\t'))
        i++;
    int32_t negative = 0;
    if (i < length && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        i++;
    }
    uint32_t base = 10;
    if (i < length && text[i] == '$') {
        base = 16;
        i++;
    } else if (i < length && text[i] == '%') {
        base = 2;
        i++;
    }
    // Unsigned arithmetic wraps in 32 bits without undefined behaviour.
    uint32_t value = 0;
    for (; i < length; i++) {
        int32_t d = DigitValue(text[i]);
        if (d >= (int32_t)base)
            break;
        value = value * base + (uint32_t)d;
    }
    if (negative)
        value = 0u - value;
    return (int32_t)value;
}

int32_t TextToInt(const char* text) {
    size_t n = 0;
    while (text[n] != 0)
        n++;
    return TextToInt(text, n);
}

std::string IntToText(int32_t value) {
    char digits[12];
    int32_t n = 0;
    uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    do {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::string text;
    if (value < 0)
        text += '-';
    while (n > 0)
        text += digits[--n];
    return text;
}

// Days from 1970-01-01 to a civil date and back, proleptic Gregorian, exact
// for every year a 64-bit timestamp can hold that matters here.
static int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

DateFields SplitTimestamp(int64_t timestamp) {
    int64_t days = timestamp / 86400;
    int64_t secs = timestamp % 86400;
    if (secs < 0) {
        secs += 86400;
        days -= 1;
    }
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    int64_t y = yoe + era * 400 + (m <= 2);
    DateFields f;
    f.year = (int32_t)y;
    f.month = (int32_t)m;
    f.day = (int32_t)d;
    f.hour = (int32_t)(secs / 3600);
    f.minute = (int32_t)(secs / 60 % 60);
    f.second = (int32_t)(secs % 60);
    return f;
}

int64_t JoinTimestamp(const DateFields& f) {
    return DaysFromCivil(f.year, f.month, f.day) * 86400 + (int64_t)f.hour * 3600 +
           (int64_t)f.minute * 60 + f.second;
}

static bool MatchToken(const char* at, const char* token) {
    for (; *token; at++, token++) {
        char c = *at;
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        if (c != *token)
            return false;
    }
    return true;
}

static void AppendTwo(std::string& out, int32_t value) {
    out += (char)('0' + value / 10 % 10);
    out += (char)('0' + value % 10);
}

std::string FormatDate(const char* mask, int64_t timestamp) {
    DateFields f = SplitTimestamp(timestamp);
    std::string out;
    for (const char* p = mask; *p;) {
        if (*p == '%') {
            const char* q = p + 1;
            if (MatchToken(q, "yyyy")) {
                char year[16];
                int32_t n = 0, y = f.year < 0 ? -f.year : f.year;
                do {
                    year[n++] = (char)('0' + y % 10);
                    y /= 10;
                } while (y != 0 || n < 4);
                if (f.year < 0)
                    out += '-';
                while (n > 0)
                    out += year[--n];
                p = q + 4;
                continue;
            }
            struct { const char* token; int32_t value; } two[] = {
                {"yy", f.year % 100 < 0 ? -(f.year % 100) : f.year % 100},
                {"mm", f.month}, {"dd", f.day}, {"hh", f.hour},
                {"ii", f.minute}, {"ss", f.second}};
            bool matched = false;
            for (auto& t : two) {
                if (MatchToken(q, t.token)) {
                    AppendTwo(out, t.value);
                    p = q + 2;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        out += *p++;
    }
    return out;
}
