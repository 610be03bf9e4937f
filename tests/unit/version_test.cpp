#include <gtest/gtest.h>

#include "ui/ui.h"

TEST(Version, EveryDotTwentyLosesItsDigits) {
    struct Case {
        const char* version;
        const char* shown;
    } cases[] = {
        {"V1.6d (2009-02-21)", "V1.6d (2009-02-21)"},  // this program's: no ".20" inside
        {"V1.6.2009", "V1.6.09"},                      // a year after a full stop
        {"1.20.20", "1.."},                            // every occurrence, left to right
        {".2020", ".20"},                              // without overlap: the rest stays
        {"1.2", "1.2"},                                // ".2" alone is no match
        {".20", "."},
        {"V1.6D.20", "V1.6D."},
        {"", ""},                                      // no version resource
    };
    for (auto& c : cases)
        EXPECT_EQ(ReplaceDot20(c.version), c.shown) << '"' << c.version << '"';
}
