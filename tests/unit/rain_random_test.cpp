// The two random streams: sequence, period, seeding at first call and independence.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/fake/fake.h"
#include "rain/random.h"
#include "tests/unit/core_test.h"

namespace {

class RandomTest : public CoreTest {};

std::vector<std::int32_t> Draw(std::int32_t (*stream)(), int n) {
    std::vector<std::int32_t> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(stream());
    }
    return out;
}

TEST_F(RandomTest, KnownSequences) {
    fake::System().tickCount = 0xABCD0001;  // only the low 16 bits seed
    EXPECT_EQ(Draw(NextRandom, 12),
              (std::vector<std::int32_t>{46080, 23040, 11520, 5760, 2880, 1440, 720, 360, 180, 90,
                                         45, 46102}));
    fake::System().tickCount = 0xFFFF;
    EXPECT_EQ(Draw(NextRevealRandom, 4), (std::vector<std::int32_t>{52223, 53759, 56575, 55935}));
}

TEST_F(RandomTest, SeedZeroStaysZero) {
    fake::System().tickCount = 0x50000;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(NextRandom(), 0);
    }
}

TEST_F(RandomTest, FullPeriodWithoutZeroOrRepeat) {
    for (std::uint32_t seed : {1u, 0x8000u, 0xBEEFu}) {
        ResetRandomStreams();
        fake::System().tickCount = seed;
        std::vector<bool> seen(65536, false);
        const std::int32_t first = NextRandom();
        seen[static_cast<std::size_t>(first)] = true;
        for (int i = 1; i < 65535; ++i) {
            const std::int32_t v = NextRandom();
            ASSERT_GT(v, 0);
            ASSERT_LE(v, 65535);
            ASSERT_FALSE(seen[static_cast<std::size_t>(v)]) << "repeat at draw " << i;
            seen[static_cast<std::size_t>(v)] = true;
        }
        EXPECT_EQ(NextRandom(), first);  // the 65536th
    }
}

TEST_F(RandomTest, EachStreamSeedsAtItsOwnFirstCall) {
    fake::System().tickCount = 1;
    const std::vector<std::int32_t> rain = Draw(NextRandom, 50);
    EXPECT_FALSE(RevealRandomStream().seeded);
    EXPECT_EQ(RevealRandomStream().state, 0);
    EXPECT_EQ(fake::CallsStartingWith("TickCount").size(), 1u);  // read once, lazily

    fake::System().tickCount = 0xFFFF;  // time has passed before the reveal stream's first call
    EXPECT_EQ(NextRevealRandom(), 52223);
    EXPECT_EQ(NextRandom(), 8946);  // the rain stream went on from its own state
    (void)rain;
}

TEST_F(RandomTest, SameSeedGivesSameSequenceInBothStreams) {
    fake::System().tickCount = 0x1234;
    const std::vector<std::int32_t> rain = Draw(NextRandom, 100);
    const std::vector<std::int32_t> reveal = Draw(NextRevealRandom, 100);
    EXPECT_EQ(rain, reveal);
}

TEST_F(RandomTest, ScreensStartedInTheSameMillisecondSeedApart) {
    // The first draw of a stream seeded with the tick count's low 16 bits plus the offset.
    const auto firstDraw = [](std::uint32_t seed) {
        ResetRandomStreams();
        fake::System().tickCount = seed;
        return NextRandom();
    };
    std::vector<std::int32_t> firsts;
    for (std::int32_t screen = 0; screen < 16; ++screen) {
        ResetRandomStreams();
        fake::System().tickCount = 0xABCD0001;
        SeparateRandomStreams(screen);
        firsts.push_back(NextRandom());
        EXPECT_EQ(NextRevealRandom(), firsts.back()) << "both streams take the offset";
        EXPECT_EQ(firsts.back(), firstDraw(0x0001u + static_cast<std::uint32_t>(screen) * 0x9E37u))
            << "screen " << screen;
    }
    EXPECT_EQ(firsts[0], 46080);  // screen 0: the tick count alone, as for a single screen
    std::sort(firsts.begin(), firsts.end());
    EXPECT_EQ(std::adjacent_find(firsts.begin(), firsts.end()), firsts.end());
    ResetRandomStreams();  // the offset goes with the reset
    EXPECT_EQ(firstDraw(1), 46080);
}

}  // namespace
