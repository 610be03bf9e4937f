#include <gtest/gtest.h>

#include "base/convert.h"

TEST(Convert, TextToInt) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"30min", 30},                 // a leading number counts
        {"$1F", 31},                   // hexadecimal
        {"$ff", 255},                  // lower-case hex digits
        {"%101", 5},                   // binary
        {"%102", 2},                   // stops at the first misfit
        {"-12", -12},
        {"+7", 7},
        {"abc", 0},                    // no digits
        {"", 0},
        {" \t 42", 42},                // leading blanks and tabs
        {"- 5", 0},                    // nothing may stand between sign and digits
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MIN},     // wraps around in 32 bits
        {"4294967297", 1},
        {"$FFFFFFFF", -1},
        {"99999999999999999999", 1661992959},
    };
    for (auto& c : cases)
        EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(Convert, IntToTextRoundTrips) {
    for (int32_t v : {0, 1, -1, 500, -300, 10843246, INT32_MAX, INT32_MIN}) {
        std::string t = IntToText(v);
        EXPECT_EQ(TextToInt(t.c_str()), v) << t;
    }
    EXPECT_EQ(IntToText(INT32_MIN), "-2147483648");
    EXPECT_EQ(IntToText(0), "0");
}

TEST(Convert, TimestampsRoundTripPast2038) {
    struct Case {
        DateFields f;
        int64_t t;
    } cases[] = {
        {{1970, 1, 1, 0, 0, 0}, 0},
        {{2009, 2, 21, 14, 5, 0}, 1235225100},
        {{2038, 1, 19, 3, 14, 8}, 2147483648},  // one second past 32 bits
        {{2000, 2, 29, 23, 59, 59}, 951868799},
        {{2100, 3, 1, 0, 0, 0}, 4107542400},
    };
    for (auto& c : cases) {
        EXPECT_EQ(JoinTimestamp(c.f), c.t);
        DateFields g = SplitTimestamp(c.t);
        EXPECT_EQ(JoinTimestamp(g), c.t);
        EXPECT_EQ(g.year, c.f.year);
        EXPECT_EQ(g.month, c.f.month);
        EXPECT_EQ(g.day, c.f.day);
        EXPECT_EQ(g.hour, c.f.hour);
        EXPECT_EQ(g.minute, c.f.minute);
        EXPECT_EQ(g.second, c.f.second);
    }
}

TEST(Convert, FormatDate) {
    int64_t t = JoinTimestamp({2009, 3, 1, 7, 5, 9});
    struct Case {
        const char* mask;
        const char* text;
    } cases[] = {
        {"> %hh:%ii %dd.%mm.%yy", "> 07:05 01.03.09"},
        {"%yyyy-%MM-%DD %HH%II%SS", "2009-03-01 070509"},   // any letter case
        {"%hh%ii%ss", "070509"},
        {"100% %x %", "100% %x %"},                           // no token: copied
        {"%yyy", "09y"},                                      // %yy then a plain y
    };
    for (auto& c : cases)
        EXPECT_EQ(FormatDate(c.mask, t), c.text) << c.mask;
}
