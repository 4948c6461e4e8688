// The download queue: strictly one transfer at a time in the order added, the busy signal on at
// each start and off once the queue is empty, errors only in the packet's own result, and
// completions that count only for the start they belong to.
#include <gtest/gtest.h>

#include <unistd.h>

#include "../../platform/net/LoopbackServer.h"
#include "BundleDeliveryTestSupport.h"
#include "content/BytesPacket.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;

namespace {

// Records busy signals and packet results as short strings, so a test can compare a whole sequence
// in one check. It uses the queue directly, without a bundle manager.
class PacketManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Headless = std::make_unique<HeadlessEngine>();
        PacketManager::SetHttpClient(&m_Http);
        m_Listener =
            PacketManager::OnConnect.Add([this](bool on) { m_Signals.push_back(on ? "on" : "off"); });
    }
    void TearDown() override {
        // The listener captures this fixture, so it goes first and no signal raised during the
        // steps below can reach it.
        PacketManager::OnConnect.Remove(m_Listener);
        PacketManager::DisposeInstance();
        PacketManager::SetHttpClient(nullptr);
        m_Headless.reset();
    }
    bool RunUntil(const std::function<bool()>& done) {
        // The bound counts rounds, not time: 20000 sleeps of 200 microseconds make at least 4
        // seconds, plus the work of the frames. The final call to `done` decides the result, so a
        // condition met in the last round still counts.
        for (int i = 0; i < 20000 && !done(); ++i) {
            m_Headless->Step();
            m_Http.Pump();
            if (!done()) ::usleep(200);
        }
        return done();
    }
    // A result reads tag, ":" and the bytes on success, or tag, "!" and the error otherwise, as in
    // "a:slow" and "b!HTTP 404". The tag is captured by value because the callback runs long after
    // this call returns.
    std::unique_ptr<BytesPacket> Get(const std::string& url, const std::string& tag) {
        return std::make_unique<BytesPacket>(url, [this, tag](const std::string& error, std::string bytes) {
            m_Results.push_back(tag + (error.empty() ? ":" + bytes : "!" + error));
        });
    }

    std::unique_ptr<HeadlessEngine> m_Headless;
    RecordingHttpClient m_Http;
    int m_Listener = 0;
    std::vector<std::string> m_Signals;
    std::vector<std::string> m_Results;
};

}  // namespace

TEST_F(PacketManagerTest, PacketsRunOneAfterAnotherInOrderUnderOneBusySignalPerStart) {
    LoopbackServer server([](const ServerRequest& r) {
        // The body is the path without its slash, which ties each result to the address that
        // produced it.
        ServerReply reply = ServerReply::Json(200, r.target.substr(1));
        // The delay is there to hold the first transfer open while the frames below run and the
        // third packet is added.
        if (r.target == "/slow") reply.delayMs = 50;
        if (r.target == "/missing") reply.status = 404;
        return reply;
    });
    PacketManager* queue = PacketManager::Instance();
    queue->AddPacket(Get(server.BaseUrl() + "/slow", "a"));
    queue->AddPacket(Get(server.BaseUrl() + "/missing", "b"));
    EXPECT_TRUE(m_Signals.empty()) << "a packet starts on a later frame";
    EXPECT_EQ(server.RequestCount(), 0u);
    m_Headless->Step();
    ASSERT_TRUE(server.WaitFor([&] { return server.RequestCount() == 1; }));
    // While the first one runs, the second waits and a third added now waits too.
    for (int i = 0; i < 5; ++i) {
        m_Headless->Step();
        m_Http.Pump();
    }
    queue->AddPacket(Get(server.BaseUrl() + "/third", "c"));
    ASSERT_TRUE(RunUntil([&] { return m_Results.size() == 3; }));
    // The 404 reaches only b's own result, and c still runs after it.
    EXPECT_EQ(m_Results, (std::vector<std::string>{"a:slow", "b!HTTP 404", "c:third"}));
    // Three starts give three "on" signals. There is no "off" between them, because another packet
    // was waiting each time.
    EXPECT_EQ(m_Signals, (std::vector<std::string>{"on", "on", "on", "off"}));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/slow");
    EXPECT_EQ(requests[2].target, "/third");
    EXPECT_FALSE(queue->IsDownloading());
    EXPECT_EQ(queue->QueuedCount(), 0u);
}

TEST_F(PacketManagerTest, AResetDropsTheRunningTransferAndItsLateCompletionRemovesNothing) {
    LoopbackServer server([](const ServerRequest& r) {
        ServerReply reply = ServerReply::Json(200, r.target.substr(1));
        if (r.target == "/hang") reply.mode = ServerReply::Mode::Hang;
        return reply;
    });
    PacketManager* queue = PacketManager::Instance();
    queue->AddPacket(Get(server.BaseUrl() + "/hang", "a"));
    queue->AddPacket(Get(server.BaseUrl() + "/never", "b"));
    m_Headless->Step();
    // The request has to reach the server first; otherwise the reset would only be emptying a
    // queue, not dropping a running transfer.
    ASSERT_TRUE(server.WaitFor([&] { return server.RequestCount() == 1; }));
    bool called = false;
    queue->ResDownloadError([&] { called = true; });
    // Checked without running a frame, so the callback must be called before ResDownloadError
    // returns.
    EXPECT_TRUE(called);
    EXPECT_EQ(queue->QueuedCount(), 0u);
    queue->AddPacket(Get(server.BaseUrl() + "/after", "c"));
    ASSERT_TRUE(RunUntil([&] { return m_Results.size() == 1; }));
    // A completion of the dropped start, arriving late, must not take the new head.
    queue->AddPacket(Get(server.BaseUrl() + "/later", "d"));
    ASSERT_TRUE(RunUntil([&] { return m_Results.size() == 2; }));
    // Neither a nor b leaves an entry: the reset drops the waiting packet along with the running
    // one, and without an error result for either.
    EXPECT_EQ(m_Results, (std::vector<std::string>{"c:after", "d:later"}));
    EXPECT_EQ(m_Http.InFlight(), 0u) << "the dropped transfer was cancelled";
    EXPECT_EQ(m_Signals.back(), "off");
}

TEST_F(PacketManagerTest, WithoutAnHttpClientAWebTransferFailsAtOnce) {
    // Undoes what SetUp did, before this test first asks for the instance.
    PacketManager::SetHttpClient(nullptr);
    PacketManager::Instance()->AddPacket(Get("http://127.0.0.1:9/x", "a"));
    // Frames are still needed, because a packet starts on a later frame even when it can only
    // fail.
    ASSERT_TRUE(RunUntil([&] { return !m_Results.empty(); }));
    // Looks only for the tag and the error mark, so the wording of the message is free to change.
    EXPECT_NE(m_Results[0].find("a!"), std::string::npos);
}
