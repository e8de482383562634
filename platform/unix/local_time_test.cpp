// The time the clock shows on Linux: hours and minutes in the format of the user's LC_TIME,
// whatever the programs keep for their own use.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <regex>
#include <string>

#include "platform/system.h"

namespace {

TEST(LocalTime, HoursAndMinutesInTheUsersFormat) {
    struct Case {
        const char* locale;
        const char* pattern;
    };
    const Case cases[] = {
        {"C.UTF-8", "[0-2][0-9]:[0-5][0-9]"},
        {"en_US.UTF-8", "(0[1-9]|1[0-2]):[0-5][0-9] (AM|PM)"},
        {"de_DE.UTF-8", "[0-2][0-9]:[0-5][0-9]"},
        {"ja_JP.UTF-8", "[0-2][0-9]時[0-5][0-9]分"},
        {"zh_CN.UTF-8", "[0-2][0-9]时[0-5][0-9]分"},
        {"no_SUCH.UTF-8", "[0-2][0-9]:[0-5][0-9]"},  // an unknown locale: the C format
    };
    std::setlocale(LC_TIME, "C");  // as the programs keep it
    const char* given = std::getenv("LC_ALL");
    const std::string before = given != nullptr ? given : "";
    for (const Case& c : cases) {
        ASSERT_EQ(setenv("LC_ALL", c.locale, 1), 0);
        char text[256];
        platform::FormatLocalTime(text, sizeof text);
        EXPECT_TRUE(std::regex_match(text, std::regex(c.pattern))) << c.locale << ": " << text;
    }
    if (given != nullptr) {
        setenv("LC_ALL", before.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
    char tiny[3] = {'x', 'x', 'x'};
    platform::FormatLocalTime(tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "") << "a time that does not fit is no time";
    platform::FormatLocalTime(nullptr, 0);
}

}  // namespace
