// Story scenarios over loopback, each played by a client that keeps its own copy of the player in the
// game's model (the shared data library's merge code applied to every answer, as the request layer
// does): after each scenario that copy must equal the state the server stores, and the ledger must sum
// to the totals held. Also: many paid choices at once spending the same last gems.
#include <future>

#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "data/PlayerState.h"

namespace Quillmoth::Test {
namespace {

void WithStoryTables(ServerConfig& config) {
    config.tableDirs.push_back(std::string(QM_SOURCE_DIR) + "/tests/server/data/story_tables");
}

// One player's device: its session and its model of the player.
class StoryClient {
public:
    explicit StoryClient(PlayerTestServer& server) : m_Server(server) {
        m_Player = server.SignUp();
        SignIn();
    }

    void SignIn(const std::string& name = {}) {
        Json node = m_Server.GameNode(m_Player, 1, 0);
        node.erase("DT");
        if (!name.empty()) node["NAME"] = name;
        const Json answer = m_Server.Call("user", node, m_Player.idToken).result();
        ASSERT_TRUE(answer.is_object()) << answer.dump();
        m_Stamp = answer["DT"].get<int64_t>();
        m_Model.SetTables(&Tables());
        ASSERT_TRUE(m_Model.SetUserData(answer));
    }

    // Sends "story"/type; a success is merged as the request layer merges it ("SELECT_REWARD" is handed
    // to the choice screen, not merged).
    Json Story(int type, const Json& params = Json::object()) {
        Json answer = m_Server.Send(m_Player, "story", type, m_Stamp, params);
        if (!answer.is_object() || answer.contains("ERROR")) return answer;
        Json merged = answer;
        if (merged.contains("STORY") && merged["STORY"].is_object()) merged["STORY"].erase("SELECT_REWARD");
        EXPECT_TRUE(m_Model.ApplyAnswer(merged)) << answer.dump();
        return answer;
    }
    // A request the server must refuse with `code`, storing nothing.
    void Refused(int type, const Json& params, int code) {
        const StoredPlayer before = m_Server.Read(m_Player.uid);
        EXPECT_EQ(Story(type, params), (Json{{"ERROR", {{"CODE", code}}}})) << params.dump();
        EXPECT_TRUE(m_Server.Read(m_Player.uid) == before) << "a refusal changed the stored player";
    }
    // Edits the stored state (a test's shortcut), then signs in again so the model has it.
    void Edit(const std::function<void(Json&)>& edit) {
        m_Server.Edit(m_Player.uid, edit);
        SignIn();
    }

    void ExpectModelIsStored() {
        PlayerState stored;
        stored.SetTables(&Tables());
        ASSERT_TRUE(stored.SetUserData(m_Server.Read(m_Player.uid).Answer(m_Server.Context())));
        EXPECT_EQ(m_Model.ToSignInAnswer().dump(1), stored.ToSignInAnswer().dump(1));
        m_Server.ExpectLedgerMatches(m_Player.uid);
    }

    const PlayerState& Model() const { return m_Model; }
    Json Stored() { return Json::parse(m_Server.Read(m_Player.uid).row.doc); }
    const TestServer::Player& Player() const { return m_Player; }
    int64_t Stamp() const { return m_Stamp; }

private:
    const TableSet& Tables() {
        if (!m_Tables) m_Tables = m_Server.Context().tables.Get(1);
        return m_Tables->Tables();
    }

    PlayerTestServer& m_Server;
    TestServer::Player m_Player;
    int64_t m_Stamp = 0;
    std::shared_ptr<const ServerTables> m_Tables;
    PlayerState m_Model;
};

Json Choices(std::initializer_list<int> options) {
    Json select = Json::object();
    for (int option : options)
        select[std::to_string(option)] = "1799064000000";
    select["DT"] = "1799064000000";
    return select;
}

int64_t Gems(const PlayerState& model) {
    return model.GetItemQty(200);
}

TEST(StoryScenarioTest, ANewPlayerPlaysTheFirstEpisodesAndTakesBothEpisodeRewards) {
    PlayerTestServer server(WithStoryTables);
    StoryClient client(server);
    EXPECT_EQ(Gems(client.Model()), 30);

    EXPECT_EQ(client.Story(5, {{"INDEX", 101}}), (Json{{"DT", client.Stamp()}}));
    client.Story(11, {{"INDEX", 101}, {"SELECT", Choices({1011})}});
    EXPECT_EQ(client.Model().GetUserData()->STORY.SCENE_NUMBER, 1);

    // Episode 1: a paid choice, its reward, the clear with its rewards, then the episode reward.
    client.Story(5, {{"INDEX", 102}});
    client.Story(3, {{"INDEX", 2013}});
    EXPECT_EQ(Gems(client.Model()), 20);
    const Json reward = client.Story(4, {{"INDEX", 2013}});
    EXPECT_EQ(reward["STORY"]["SELECT_REWARD"].size(), 2u) << reward.dump();
    EXPECT_EQ(client.Model().GetFavor(2), 3);
    const Json clear = client.Story(11, {{"INDEX", 102}, {"SELECT", Choices({2013, 2024})}});
    EXPECT_EQ(clear["OBTAIN_ITEM"]["200"]["QTY"], 30) << clear.dump();
    EXPECT_TRUE(client.Model().IsEarnEpisodeReward());
    client.Story(10, {{"AD", 0}});
    EXPECT_EQ(Gems(client.Model()), 35);
    EXPECT_FALSE(client.Model().IsEarnEpisodeReward());
    client.Refused(10, {{"AD", 1}}, 1004);

    // The critical scene undressed: the failure route. Then the special step, skipped (a wrong scene
    // number first).
    client.Refused(5, {{"INDEX", 103}}, 1007);
    client.Story(5, {{"INDEX", 104}});
    client.Story(11, {{"INDEX", 104}, {"SELECT", Choices({3021})}});
    EXPECT_FALSE(client.Model().IsSuccessCritical(104));
    client.Refused(9, {{"NEXT_SCENE_NUMBER", 5}}, 1007);
    client.Story(9, {{"NEXT_SCENE_NUMBER", 4}});

    // Episode 4: the episode reward with the advertisement flag.
    client.Story(5, {{"INDEX", 107}});
    client.Story(11, {{"INDEX", 107}, {"SELECT", ""}});
    EXPECT_EQ(Gems(client.Model()), 37);
    client.Story(10, {{"AD", 1}});
    EXPECT_EQ(Gems(client.Model()), 47);
    EXPECT_EQ(client.Model().GetUserData()->STORY.SCENE_NUMBER, 5);
    client.ExpectModelIsStored();
}

TEST(StoryScenarioTest, ADiaryReplayEarnsNoClearAndNoChoiceReward) {
    PlayerTestServer server(WithStoryTables);
    StoryClient client(server);
    client.Story(5, {{"INDEX", 101}});
    client.Story(11, {{"INDEX", 101}, {"SELECT", ""}});
    client.Story(5, {{"INDEX", 102}});
    client.Story(11, {{"INDEX", 102}, {"SELECT", Choices({2012, 2024})}});
    const Json clearBefore = client.Stored()["STORY"]["CLEAR"]["102"];
    const int64_t gems = Gems(client.Model());
    const int64_t favor = client.Model().GetFavor(2);

    client.Story(5, {{"INDEX", 102}});  // from the diary
    const Json reward = client.Story(4, {{"INDEX", 2011}});
    EXPECT_EQ(reward["STORY"], (Json{{"SELECT_REWARD", Json::array()}})) << reward.dump();
    client.Refused(11, {{"INDEX", 102}, {"SELECT", Choices({2011, 2024})}}, 1007);
    EXPECT_EQ(Gems(client.Model()), gems);
    EXPECT_EQ(client.Model().GetFavor(2), favor);
    EXPECT_EQ(client.Stored()["STORY"]["CLEAR"]["102"], clearBefore);
    client.ExpectModelIsStored();
}

TEST(StoryScenarioTest, AnEndingEmptiesTheNameAndStartsANewRoundWithoutCriticalResults) {
    PlayerTestServer server(WithStoryTables);
    StoryClient client(server);
    client.Edit([](Json& s) {
        s["NAME"] = "Mina";
        s["STORY"]["SCENE_NUMBER"] = 5;
        s["STORY"]["CRITICAL"]["104"] = false;
        for (int d : {101, 102, 104, 107})
            s["STORY"]["CLEAR"][std::to_string(d)] = {
                {"INDEX", d}, {"ROUND", 0}, {"DT", 1}, {"SELECT", Json::object()}};
    });
    client.Story(5, {{"INDEX", 108}});
    const Json clear = client.Story(11, {{"INDEX", 108}, {"SELECT", ""}});
    EXPECT_EQ(clear["NAME"], "") << clear.dump();
    EXPECT_EQ(client.Model().GetUserData()->NAME, "");
    EXPECT_EQ(client.Model().GetUserData()->PREV_NAME, "Mina");
    EXPECT_EQ(client.Model().GetUserData()->STORY.ROUND, 1);
    EXPECT_EQ(client.Model().GetUserData()->STORY.SCENE_NUMBER, 0);
    EXPECT_TRUE(client.Model().GetUserData()->STORY.CRITICAL.empty());
    EXPECT_TRUE(client.Model().IsClearStoryAll(108));
    client.ExpectModelIsStored();

    // The new round starts at the prologue again, which may be cleared again; the next name is asked.
    client.Story(5, {{"INDEX", 101}});
    client.Story(6, {{"NAME", "Lee"}});
    client.Story(11, {{"INDEX", 101}, {"SELECT", ""}});
    EXPECT_TRUE(client.Model().IsClearStory(101));
    EXPECT_EQ(client.Model().GetUserData()->NAME, "Lee");
    client.ExpectModelIsStored();
}

TEST(StoryScenarioTest, AGiftStoryClearsOnlyAfterItsGift) {
    PlayerTestServer server(WithStoryTables);
    StoryClient client(server);
    client.Edit([](Json& s) {
        s["STORY"]["SCENE_NUMBER"] = 2;
        for (int d : {101, 102})
            s["STORY"]["CLEAR"][std::to_string(d)] = {
                {"INDEX", d}, {"ROUND", 0}, {"DT", 1}, {"SELECT", Json::object()}};
        s["ITEM"]["1001"] = {{"ITEM_CODE", 1001}, {"QTY", 1}, {"DT", 1}};
    });
    client.Refused(11, {{"INDEX", 112}, {"SELECT", ""}}, 1007);
    client.Story(2, {{"ITEM_CODE", 1001}, {"CHARACTER_INDEX", 2}});
    EXPECT_EQ(client.Model().GetFavor(2), 10);
    const Json reward = client.Story(4, {{"INDEX", 11211}});
    EXPECT_EQ(reward["STORY"]["SELECT_REWARD"].size(), 1u) << reward.dump();
    EXPECT_EQ(client.Model().GetFavor(2), 15);
    client.Story(11, {{"INDEX", 112}, {"SELECT", Choices({11211})}});
    EXPECT_TRUE(client.Model().IsClearStory(112));
    EXPECT_EQ(client.Model().GetUserData()->STORY.SCENE_NUMBER, 2);
    client.Refused(11, {{"INDEX", 112}, {"SELECT", ""}}, 1004);
    client.ExpectModelIsStored();
}

// 32 paid choices of the started episode at once, each costing the 30 gems the player holds: exactly
// one is bought, the rest are refused for the price, and the ledger agrees with the totals.
TEST(StoryScenarioTest, ManyPaidChoicesAtOnceSpendTheLastGemsOnce) {
    PlayerTestServer server(WithStoryTables);
    StoryClient client(server);
    client.Story(5, {{"INDEX", 101}});
    std::promise<void> go;
    std::shared_future<void> start = go.get_future().share();
    std::vector<std::future<Json>> buys;
    for (int i = 1; i <= 32; ++i) {
        buys.push_back(std::async(std::launch::async, [&, i] {
            start.wait();
            return server.Send(client.Player(), "story", 3, client.Stamp(), {{"INDEX", 9000 + i}});
        }));
    }
    go.set_value();
    int bought = 0, refused = 0;
    for (auto& b : buys) {
        const Json answer = b.get();
        if (answer.contains("ERROR")) {
            EXPECT_EQ(answer["ERROR"]["CODE"], 1003) << answer.dump();
            ++refused;
        } else {
            EXPECT_EQ(answer["ITEM"]["200"]["QTY"], 0) << answer.dump();
            ++bought;
        }
    }
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(refused, 31);
    const Json stored = client.Stored();
    EXPECT_EQ(stored["ITEM"]["200"]["QTY"], 0);
    EXPECT_EQ(stored["USED_ITEM"]["200"]["QTY"], 30);
    EXPECT_EQ(stored["STORY"]["PURCHASE_SELECT"].size(), 1u);
    server.ExpectLedgerMatches(client.Player().uid);
}

}  // namespace
}  // namespace Quillmoth::Test
