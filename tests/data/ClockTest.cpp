// The two clocks: server time from the record's DT and the application tick; local calendar days.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "data/ServerClock.h"

namespace Quillmoth {
namespace {

// Sets the process's time zone for one test.
class FixedZone {
public:
    explicit FixedZone(const char* tz) {
        const char* old = std::getenv("TZ");
        m_Had = old != nullptr;
        if (old) m_Old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~FixedZone() {
        if (m_Had) {
            setenv("TZ", m_Old.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool m_Had = false;
    std::string m_Old;
};

TEST(ServerClockTime, FollowsTheTickIncludingTimeInTheBackground) {
    ServerClock clock;
    ManualTick tick;
    clock.SetServerDT(1'000'000);
    EXPECT_EQ(clock.GetCurrentTime(), 1'000'000);  // no tick source yet: the record's time
    clock.SetTickSource(&tick);
    tick.Advance(1.0 / 60.0);                      // one frame
    EXPECT_EQ(clock.GetCurrentTime(), 1'000'017);  // rounded to whole milliseconds
    tick.Advance(600.0);                           // ten minutes in the background, added when focus returns
    EXPECT_EQ(clock.GetCurrentTime(), 1'600'017);
    tick.Set(0.0);  // a new server record resets the tick
    clock.SetServerDT(5'000'000);
    EXPECT_EQ(clock.GetCurrentTime(), 5'000'000);
}

TEST(ServerClockTime, LocalTimeIsTheSameInstantOnTheWallClock) {
    FixedZone zone("KST-9");
    ServerClock clock;
    clock.SetServerDT(1767225600000);  // 2026-01-01 00:00 UTC
    EXPECT_EQ(clock.GetLocalCurrentTime() - clock.GetCurrentTime(), 9 * 3600 * 1000);
    clock.SetFixedUtcOffset(-5 * 3600 * 1000);
    EXPECT_EQ(clock.GetLocalCurrentTime() - clock.GetCurrentTime(), -5 * 3600 * 1000);
}

TEST(ServerClockTime, LocalDaysChangeAtLocalMidnight) {
    FixedZone zone("KST-9");
    ServerClock clock;
    const int64_t localMidnight = 1767225600000 - 9 * 3600 * 1000;  // 2026-01-01 00:00 in Seoul
    EXPECT_TRUE(clock.IsSameLocalDay(localMidnight, localMidnight + 86399999));
    EXPECT_FALSE(clock.IsSameLocalDay(localMidnight - 60000, localMidnight + 60000));  // 23:59 and 00:01
    EXPECT_TRUE(
        clock.IsSameLocalDay(1767225600000 + 3600000, 1767225600000 + 10 * 3600000));  // both on Jan 1 local
}

}  // namespace
}  // namespace Quillmoth
