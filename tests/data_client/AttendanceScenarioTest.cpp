// Attendance through the game's own request layer against the backend over loopback: once per
// player-local day, also when the device's time zone moves by ten hours in the middle of one. After
// every step the game's merged state equals the state the server stores.
#include <gtest/gtest.h>

#include "NetworkFixture.h"
#include "PlayerTestSupport.h"

namespace Quillmoth {
namespace {

using Testing::NetworkFixture;
namespace ServerTest = Quillmoth::Test;

constexpr int64_t kHour = 3600000;
constexpr int64_t kDay = 24 * kHour;

int64_t RealNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class AttendanceScenarioTest : public NetworkFixture {
public:
    // Moves the backend's clock to `serverMs` and the device to `offsetMinutes` from UTC, then does
    // what the game does on such a change: a fresh ID token and a new server record.
    void MoveTo(int64_t serverMs, int offsetMinutes) {
        m_ClockOffsetMs = serverMs - RealNowMs();
        data()->GetClock().SetFixedUtcOffset(int64_t(offsetMinutes) * 60000);
        bool refreshed = false;
        m_Session->RefreshNow([&](const AuthError&) { refreshed = true; });
        ASSERT_TRUE(FramesUntil([&] { return refreshed; }));
        bool error = true;
        net->ReqGetServerData([&](bool isError) { error = isError; });
        ASSERT_TRUE(Settle());
        ASSERT_FALSE(error);
    }
    // Sends the attendance; whether its completion ran.
    bool Attend(int index) {
        bool done = false;
        net->ReqAttendance(index, false, [&](const NetworkManager::ItemQueue&) { done = true; });
        EXPECT_TRUE(Settle());
        return done;
    }
    void ExpectSameAsStored() {
        const std::string uid = m_Session->LocalId();
        const ServerTest::StoredPlayer stored = ServerTest::ReadPlayer(m_Server->Context(), uid);
        PlayerState server;
        server.SetTables(&m_Server->Context().tables.Get(1)->Tables());
        ASSERT_TRUE(server.SetUserData(stored.Answer(m_Server->Context())));
        PlayerState client;
        client.SetTables(&m_Server->Context().tables.Get(1)->Tables());
        ASSERT_TRUE(client.SetUserData(data()->GetState().ToSignInAnswer()));
        EXPECT_EQ(client.ToSignInAnswer().dump(1), server.ToSignInAnswer().dump(1));
        ServerTest::ExpectLedgerMatches(m_Server->Context(), uid);
    }
};

TEST_F(AttendanceScenarioTest, OncePerLocalDayAlsoWhenTheTimeZoneMovesByTenHours) {
    StartNetwork();
    const int64_t dayStart = (RealNowMs() / kDay + 2) * kDay;  // a midnight UTC ahead
    MoveTo(dayStart + 10 * kHour, 0);
    SignInGuest();
    struct Step {
        const char* what;
        int64_t at;
        int offsetMinutes;
        bool gameOffers;  // the game's own test (device-local calendar) shows the greeting
        bool granted;     // the server grants it (player-local day, pinned)
    };
    const Step steps[] = {
        {"10:00 at UTC+0: the first greeting", dayStart + 10 * kHour, 0, true, true},
        {"the device moves to UTC+10, 00:30 there: the game offers it, the pinned day refuses",
         dayStart + 14 * kHour + 30 * 60000, 600, true, false},
        {"00:01 UTC, the pin has ended: 10:01 of a new day at UTC+10", dayStart + kDay + 60000, 600, true,
         true},
        {"later that local day", dayStart + kDay + 5 * kHour, 600, false, false},
    };
    int count = 0;
    const int gems = data()->GetItemQty(200);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        MoveTo(s.at, s.offsetMinutes);
        EXPECT_EQ(data()->IsValidAttendance(), s.gameOffers);
        const bool done = Attend(count == 0 ? 1 : 2);
        EXPECT_EQ(done, s.granted);
        if (done) ++count;
        ASSERT_NE(data()->GetUserData(), nullptr);
        EXPECT_EQ(data()->GetUserData()->ATTENDANCE.COUNT, count);
        if (s.granted) {
            EXPECT_FALSE(data()->IsValidAttendance());
        }
        ExpectSameAsStored();
    }
    // Row 1 (50 gems) once, then row 2 (10 gems).
    EXPECT_EQ(data()->GetItemQty(200), gems + 50 + 10);
}

}  // namespace
}  // namespace Quillmoth
