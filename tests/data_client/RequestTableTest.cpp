// Every request operation, in the order a player's session could send them: the exact request text
// (keys in order, JSON types) and the player's state after the merge. The server record, the sign-in
// and the expired-mail removal go to the backend started by the test; the operations whose functions
// that backend does not offer yet get a recorded answer in the backend's form.
#include <gtest/gtest.h>

#include "NetworkFixture.h"
#include "app/AppDataObserver.h"

namespace Quillmoth {
namespace {

using Testing::NetworkFixture;
using kLOGIN_TYPE = SettingData::kLOGIN_TYPE;

// What the completions of one row received.
struct Done {
    // Compared with 1 in the checks, so a completion that never runs fails the row just like one
    // that runs twice.
    int calls = 0;
    // Stays unset unless a reward completion stores its queue here, so the checks test it before
    // they read its size or items.
    NetworkManager::ItemQueue queue;
    // Starts as true because ReqGetServerData and ReqPurchase are expected to pass false: an
    // untouched value then fails their checks. ReqAccountDrop expects true, so there the call
    // count is what shows that the completion ran.
    bool flag = true;
    Json node;
};

// One operation with its expected request, its answer and its checks. The table fills it by
// position, so a new field belongs at the end with a default, as for the last two, or all rows
// have to be changed.
struct Row {
    const char* name;
    // The backend function's name. It selects where the recorded answer is installed and is also
    // compared with the function the client really called.
    const char* function;
    // The expected request: the default node of this API type (-1: none, the data is ""), whether
    // it carries "DT", then these keys ("$N" is the server time now, "$M" the mission shown).
    int apiType;
    // When true, the player's DT from the moment of sending is expected as a quoted string,
    // between SERVER_VERSION and the extra keys.
    bool withDT;
    // Raw JSON text pasted in before the closing brace, so it has to start with a comma, or be
    // empty when the operation adds no keys. The requests are compared as text, so the key order
    // and the quotes around a number matter.
    const char* extraKeys;
    // The recorded answer; none: the backend answers.
    const char* answer;
    // Starts the operation and lets its completion write into Done. An ASSERT that fails in here
    // leaves just this function: no request goes out, and the loop then stops at its wait for a
    // recorded call.
    std::function<void(NetworkManager&, Done&)> call;
    std::function<void(NetworkFixture&, DataManager&, const Done&)> check;
    // Runs before the recorded answer is installed and the call list is cleared, so it may send
    // requests of its own without disturbing the comparison.
    std::function<void(NetworkFixture&)> setup = {};
    // The backend answers instead of the recorded answer once it offers the function.
    bool liveWhenOffered = false;
};

// Whether the backend offers a function's API type (a throwaway player asks it once).
bool Offers(Testing::ServerTest::TestServer& server, const std::string& function, int apiType) {
    // A new player is used because the probe really runs the operation when it is offered; an
    // account drop, for example, must not hit the player under test.
    const auto p = server.SignUp();
    const Json state = server.SignIn(p);
    // Without a DT from the sign-in no request can be built. The function then counts as not
    // offered and the row falls back to its recorded answer.
    if (!state.is_object() || !state.contains("DT")) return false;
    const auto a = server.Call(
        function, Testing::ServerTest::TestServer::Node(p, apiType, state["DT"].get<int64_t>()), p.idToken);
    // Just the status UNIMPLEMENTED means that the function is missing. Other errors count as
    // offered: the probe sends no extra keys, so ReqInputName, for one, is asked without its NAME
    // and may well be refused for that.
    const Json body = a.json();
    return !(body.is_object() && body.contains("error") &&
             body["error"].value("status", "") == "UNIMPLEMENTED");
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, since it would match at
    // every position and the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Puts a mail into the player's mailbox on the backend (it has no operator mail function).
void AddServerMail(Testing::ServerTest::TestServer& server, const std::string& uid, int64_t id, int64_t stdt,
                   int64_t eddt) {
    // Transact reports its end through a callback. Waiting for it makes sure that the mail is
    // stored before the caller signs in again, and keeps this promise alive until the callback has
    // used it.
    std::promise<void> done;
    server.Context().store->Transact(
        uid,
        [&](StoreTxn& txn) {
            // The dates and the ID stand both in the JSON record and in the fields beside it, and
            // have to agree. OPEN_DT and OBTAIN_DT of 0 mark a mail neither opened nor claimed.
            Json record = {{"TYPE", 1},     {"STDT", stdt}, {"EDDT", eddt},
                           {"MAIL_ID", id}, {"OPEN_DT", 0}, {"OBTAIN_DT", 0}};
            txn.InsertMail({uid, id, record.dump(), stdt, eddt});
            return TxnOutcome{};
        },
        [&](TxnOutcome&&) { done.set_value(); });
    done.get_future().get();
}

// Returns a pointer into the player's own mail list, or nullptr if the ID is not there. Look it up
// again after a merge instead of keeping it, since a merge can add and remove mails. The player's
// data must already exist.
const MailData* FindMail(const DataManager& d, int64_t id) {
    for (const MailData& m : d.GetUserData()->MAIL) {
        if (m.MAIL_ID == id) return &m;
    }
    return nullptr;
}

class RequestTableTest : public NetworkFixture {};

// All rows share one player and one session, so a row starts from the state the rows before it
// left. With the recorded answers, item 200 goes 30, 150, 140, 145, 175, 180, 220, 230. Moving,
// removing or adding a row can therefore change the differences expected further down.
TEST_F(RequestTableTest, EveryOperationSendsItsExactRequestAndMergesItsAnswer) {
    StartNetwork();
    int newMailChecks = 0;
    // The listener holds a reference to the local counter, which is why it is removed at the end
    // of the test.
    const int mailListener = AppDataObserver::OnCheckNewMail.Add([&] { ++newMailChecks; });
    // Declared outside the table because two rows capture it by reference: ReqClearStory sends its
    // INDEX 101, and ReqSkipStory sends its NEXT 3 as NEXT_SCENE_NUMBER.
    DirectionData direction;
    direction.INDEX = 101;
    direction.SCENE_NUMBER.NEXT = 3;
    MailData unread;
    // The ID of the mail that the ReqPuzzleReward answer brings. ReqOpenMail takes the mail by
    // pointer and sends this ID as a string.
    unread.MAIL_ID = 900;

    const std::vector<Row> rows = {
        {"ReqGetServerData", "onGetServerData", -1, false, "", nullptr,
         [](NetworkManager& n, Done& d) { n.ReqGetServerData([&d](bool e) { ++d.calls, d.flag = e; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             // Success passes false here. Done starts with true, so the value must have come from
             // the completion.
             EXPECT_FALSE(d.flag);
             ASSERT_TRUE(s.GetServerData() && s.GetServerData()->VERSION);
             EXPECT_EQ(s.GetServerData()->VERSION->SERVER_VERSION, 1);
         }},
        {"ReqSignIn", "user", 1, false, R"(,"NAME":"Mira")", nullptr,
         [](NetworkManager& n, Done&) { n.ReqSignIn(kLOGIN_TYPE::Guest); },
         [](NetworkFixture& f, DataManager& s, const Done&) {
             ASSERT_TRUE(s.GetUserData());
             EXPECT_EQ(s.GetUserData()->NAME, "Mira");
             // These two amounts are the base for later rows: the attendance reward is counted
             // from 30 and the story reward from 3.
             EXPECT_EQ(s.GetItemQty(200), 30);  // the starting inventory
             EXPECT_EQ(s.GetItemQty(201), 3);
             // The setup put "Mira" here and the request carried it as NAME. After the sign-in it
             // has to be used up.
             EXPECT_TRUE(s.PrologueName.empty());
             EXPECT_EQ(f.net->GetLoginType(), kLOGIN_TYPE::Guest);
             EXPECT_EQ(s.GetSettingData().LOGIN_TYPE, kLOGIN_TYPE::Guest);
         },
         [](NetworkFixture&) { DataManager::Instance()->PrologueName = "Mira"; }},
        {"ReqTutorialClear",
         "user",
         8,
         true,
         "",
         R"({"TUTORIAL":1767225600000})",
         [](NetworkManager& n, Done& d) {
             // The value must still be 0 before the call, otherwise the check for a value other
             // than 0 would prove nothing.
             ASSERT_EQ(DataManager::Instance()->GetUserData()->TUTORIAL, 0);
             n.ReqTutorialClear([&d] { ++d.calls; });
         },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             // No exact time is expected, because this row may be answered by the backend, which
             // does not know the recorded value.
             EXPECT_NE(s.GetUserData()->TUTORIAL, 0);
         },
         {},
         true},
        {"ReqAttendance", "user", 12, true, R"(,"INDEX":2,"AD":1)",
         R"({"OBTAIN_ITEM":{"200":{"ITEM_CODE":200,"QTY":150,"DT":0}},"ITEM":{"200":{"ITEM_CODE":200,"QTY":150,"DT":0}},)"
         R"("ATTENDANCE":{"INDEX":2,"COUNT":1,"DT":1767225600000}})",
         [](NetworkManager& n, Done& d) {
             n.ReqAttendance(2, true, [&d](const NetworkManager::ItemQueue& q) { ++d.calls, d.queue = q; });
         },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             ASSERT_EQ(d.calls, 1);
             ASSERT_TRUE(d.queue && d.queue->size() == 1);
             EXPECT_EQ(d.queue->front().ITEM_CODE, 200);
             EXPECT_EQ(d.queue->front().QTY, 120);  // 150 now, 30 held before
             // ITEM carries new totals, not amounts to add: the player ends with 150, not with 30
             // + 150. The completion receives the difference instead.
             EXPECT_EQ(s.GetItemQty(200), 150);
             EXPECT_EQ(s.GetUserData()->ATTENDANCE.COUNT, 1);
         }},
        {"ReqPuzzleReward", "user", 3, true, "",
         R"({"PUZZLE_REWARD_DT":1767225601000,"MAIL":{"900":{"MAIL_ID":900,"TYPE":10}}})",
         [](NetworkManager& n, Done& d) { n.ReqPuzzleReward([&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_EQ(s.GetUserData()->PUZZLE_REWARD_DT, 1767225601000);
             // Mail 900 comes into being here. The later rows that open, claim and delete a mail
             // work on this one.
             ASSERT_TRUE(s.GetLastMailData());
             EXPECT_EQ(s.GetLastMailData()->MAIL_ID, 900);
         }},
        {"ReqExchangePuzzlePiece", "user", 7, true, "",
         R"({"ITEM":{"3001":{"ITEM_CODE":3001,"QTY":1,"DT":0}},"USED_ITEM":{"3001":{"ITEM_CODE":3001,"QTY":2,"DT":0}}})",
         [](NetworkManager& n, Done& d) { n.ReqExchangePuzzlePiece([&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_EQ(s.GetItemQty(3001), 1);
             // Spent items are counted apart from held ones, so the same code 3001 has 1 held and
             // 2 used.
             EXPECT_EQ(s.GetUsedItemQty(3001), 2);
         }},
        {"ReqEquipCostume", "user", 4, true, R"(,"INDEX":4001)", R"({"CLOTHES_INDEX":4001})",
         [](NetworkManager& n, Done& d) { n.ReqEquipCostume(4001, [&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_EQ(s.GetUserData()->CLOTHES_INDEX, 4001);
         }},
        {"ReqShareSNS", "user", 5, true, R"(,"TYPE":"Illust","INDEX":7,"SNS_TYPE":"Twitter")",
         R"({"SHARE":{"ILLUST":{"7":{"INDEX":7,"TWITTER_DT":1767225602000}}}})",
         [](NetworkManager& n, Done& d) {
             n.ReqShareSNS(NetworkManager::kSNS::Twitter, UserShareData::kTYPE::Illust, 7,
                           [&d] { ++d.calls; });
         },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_TRUE(s.HasTwitterShare(UserShareData::kTYPE::Illust, 7));
             // The answer's entry for illustration 7 has a TWITTER_DT alone. An entry that exists
             // must not count as shared on the other network.
             EXPECT_FALSE(s.HasInstagramShare(UserShareData::kTYPE::Illust, 7));
         }},
        {"ReqReview",
         "user",
         6,
         true,
         "",
         R"({"REVIEW":1767225603000})",
         [](NetworkManager& n, Done& d) {
             // As with the tutorial, the value has to be 0 first so that the check can show a
             // change.
             ASSERT_EQ(DataManager::Instance()->GetUserData()->REVIEW, 0);
             n.ReqReview([&d] { ++d.calls; });
         },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_NE(s.GetUserData()->REVIEW, 0);
         },
         {},
         true},
        {"ReqClearStory", "story", 11, true, R"(,"INDEX":101,"SELECT":{"5":"$N","7":"$N","DT":"$N"})",
         R"({"OBTAIN_ITEM":{"201":{"ITEM_CODE":201,"QTY":5,"DT":0}},"ITEM":{"201":{"ITEM_CODE":201,"QTY":5,"DT":0}},)"
         R"("STORY":{"CLEAR":{"101":{"INDEX":101,"ROUND":0,"DT":1767225604000,"SELECT":{"5":"1","7":"1"}}},"SCENE_NUMBER":2}})",
         [&direction](NetworkManager& n, Done& d) {
             // The choices 5 and 7 become keys of SELECT, each with the server time of sending as
             // a string, followed by a DT with the same time.
             n.ReqClearStory(direction, {5, 7},
                             [&d](const NetworkManager::ItemQueue& q) { ++d.calls, d.queue = q; });
         },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             ASSERT_EQ(d.calls, 1);
             ASSERT_TRUE(d.queue && d.queue->size() == 1);
             EXPECT_EQ(d.queue->front().QTY, 2);  // 5 now, 3 held before
             EXPECT_TRUE(s.IsClearStory(101));
             EXPECT_EQ(s.GetUserStoryData()->SCENE_NUMBER, 2);
         }},
        {"ReqSendGift", "story", 2, true, R"(,"ITEM_CODE":1001,"CHARACTER_INDEX":2)",
         R"({"STORY":{"FAVOR":{"2":{"QTY":10}},"GIFT":{"2":{"1001":0}}}})",
         [](NetworkManager& n, Done& d) { n.ReqSendGift(1001, 2, [&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_EQ(s.GetFavor(2), 10);
             const auto& gifts = s.GetUserStoryData()->GIFT;
             // The answer's nested object becomes a list with one entry per character:
             // {"2":{"1001":0}} gives CHAR_CODE 2 with ITEM {1001}. The item code comes from the
             // key; the 0 behind it does not show up in the list.
             ASSERT_EQ(gifts.size(), 1u);
             EXPECT_EQ(gifts[0].CHAR_CODE, 2);
             EXPECT_EQ(gifts[0].ITEM, std::vector<int>{1001});
         }},
        {"ReqBuySelect", "story", 3, true, R"(,"INDEX":12)",
         R"({"ITEM":{"200":{"ITEM_CODE":200,"QTY":140,"DT":0}},"STORY":{"PURCHASE_SELECT":{"12":1}}})",
         [](NetworkManager& n, Done& d) { n.ReqBuySelect(12, [&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_TRUE(s.HasPurchaseSelect(12));
             // Again a new total: 150 before the purchase, 140 after it.
             EXPECT_EQ(s.GetItemQty(200), 140);
         }},
        {"ReqRewardSelect", "story", 4, true, R"(,"INDEX":13)",
         R"({"STORY":{"SELECT_REWARD":[{"TYPE":1,"ITEM_CODE":2,"QTY":5}],"FAVOR":{"2":{"QTY":15}}}})",
         [](NetworkManager& n, Done& d) {
             n.ReqRewardSelect(13, [&d](const Json& r) { ++d.calls, d.node = r; });
         },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             // The completion gets the SELECT_REWARD array itself. Comparing its text also
             // requires that the keys keep the order of the answer.
             EXPECT_EQ(d.node.dump(), R"([{"TYPE":1,"ITEM_CODE":2,"QTY":5}])");
             // FAVOR is a total as well: the gift left 10 and the answer says 15, which must not
             // be added up to 25.
             EXPECT_EQ(s.GetFavor(2), 15);
         }},
        {"ReqStartStory", "story", 5, true, R"(,"INDEX":102)", R"({"STORY":{"PURCHASE_STORY":{"102":1}}})",
         [](NetworkManager& n, Done& d) { n.ReqStartStory(102, [&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_TRUE(s.HasPurchaseStory(102));
         }},
        {"ReqInputName", "story", 6, true, R"(,"NAME":"Ada")", R"({"NAME":"Ada"})",
         [](NetworkManager& n, Done& d) { n.ReqInputName("Ada", [&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_EQ(s.GetUserData()->NAME, "Ada");
         },
         {}, true},
        {"ReqResetStory", "story", 7, true, "", R"({"STORY":{"ROUND":1,"SCENE_NUMBER":0,"CRITICAL":null}})",
         [](NetworkManager& n, Done& d) { n.ReqResetStory([&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_EQ(s.GetUserStoryData()->ROUND, 1);
             EXPECT_FALSE(s.IsClearStory(101));  // cleared in the round before
             // The clear of story 101 was recorded with ROUND 0. It stays in the player's data
             // after the reset, so the question across all rounds still finds it.
             EXPECT_TRUE(s.IsClearStoryAll(101));
         },
         {}, true},
        {"ReqUseHint", "story", 8, true, "",
         R"({"ITEM":{"201":{"ITEM_CODE":201,"QTY":4,"DT":0}},"USED_ITEM":{"201":{"ITEM_CODE":201,"QTY":1,"DT":0}}})",
         [](NetworkManager& n, Done& d) { n.ReqUseHint([&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             // The held amount is not checked, since it depends on who answers: the 201 items of
             // the recorded story reward reached the client but not the backend.
             EXPECT_EQ(s.GetUsedItemQty(201), 1);  // the first hint spent
         },
         {}, true},
        {"ReqSkipStory", "story", 9, true, R"(,"NEXT_SCENE_NUMBER":3)", R"({"STORY":{"SCENE_NUMBER":3}})",
         [&direction](NetworkManager& n, Done& d) { n.ReqSkipStory(direction, [&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_EQ(s.GetUserStoryData()->SCENE_NUMBER, 3);
         }},
        {"ReqObtainEpisodeReward", "story", 10, true, R"(,"AD":0)",
         R"({"ITEM":{"200":{"ITEM_CODE":200,"QTY":145,"DT":0}},"STORY":{"REWARD_SCENE_NUMBER":0}})",
         [](NetworkManager& n, Done& d) { n.ReqObtainEpisodeReward(false, [&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_EQ(s.GetItemQty(200), 145);
             // A REWARD_SCENE_NUMBER of 0 means that no episode reward is waiting.
             EXPECT_FALSE(s.IsEarnEpisodeReward());
         }},
        {"ReqPurchase", "shop", 1, true, R"(,"INDEX":311)",
         R"({"ITEM":{"200":{"ITEM_CODE":200,"QTY":175,"DT":0}},"MAIL":{"901":{"MAIL_ID":901,"TYPE":11,"SHOP_INDEX":"311"}},)"
         R"("PURCHASE":{"311":{"1767225605000":"t-311-1"}}})",
         [&newMailChecks](NetworkManager& n, Done& d) {
             // Reset right before the purchase, because earlier merges that carried mail raise the
             // same event and would be counted too.
             newMailChecks = 0;
             n.ReqPurchase(311, [&d](bool b) { ++d.calls, d.flag = b; });
         },
         [&newMailChecks](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_FALSE(d.flag);
             EXPECT_EQ(newMailChecks, 2);  // the merge's mail node, then the purchase's own
             EXPECT_EQ(s.GetItemQty(200), 175);
             // PURCHASE lists the purchases of a shop index by their time. One entry under 311
             // makes a count of 1.
             EXPECT_EQ(s.GetState().GetPurchaseHistory().Count(311), 1);
             // The purchase's mail 901 takes over from 900 as the last one, while 900 stays in the
             // mailbox for the mail rows.
             EXPECT_EQ(s.GetLastMailData()->MAIL_ID, 901);
         }},
        {"ReqSellClothes", "shop", 2, true, R"(,"ITEM_CODE":4001)",
         R"({"ITEM":{"4001":{"ITEM_CODE":4001,"QTY":1,"DT":0},"200":{"ITEM_CODE":200,"QTY":180,"DT":0}}})",
         [](NetworkManager& n, Done& d) { n.ReqSellClothes(4001, [&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_EQ(s.GetItemQty(4001), 1);
             EXPECT_EQ(s.GetItemQty(200), 180);
         }},
        {"ReqShopRewardedAd", "shop", 3, true, "",
         R"({"AD":{"SHOP_AD_EDDT":1767229200000,"SHOP_AD_COUNT":1}})",
         [](NetworkManager& n, Done& d) { n.ReqShopRewardedAd([&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_EQ(s.GetUserData()->AD.SHOP_AD_COUNT, 1);
             EXPECT_EQ(s.GetUserData()->AD.SHOP_AD_EDDT, 1767229200000);
         }},
        {"ReqOfferwall", "shop", 4, true, R"(,"NAME":"Tapjoy","REWARD":40)",
         R"({"ITEM":{"200":{"ITEM_CODE":200,"QTY":220,"DT":0}}})",
         [](NetworkManager& n, Done&) { n.ReqOfferwall("Tapjoy", 40); },
         [](NetworkFixture&, DataManager& s, const Done&) { EXPECT_EQ(s.GetItemQty(200), 220); }},
        {"ReqStartMission", "mission", 1, true, R"(,"INDEX":$M)", R"({"MISSION":{"EDDT":1767232800000}})",
         [](NetworkManager& n, Done& d) { n.ReqStartMission([&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_EQ(s.GetUserData()->MISSION.EDDT, 1767232800000);
         }},
        {"ReqChangeMission(ad)", "mission", 2, true, R"(,"AD":true)",
         R"({"MISSION":{"INDEX":2,"EDDT":0,"AD_EDDT":1767225700000}})",
         [](NetworkManager& n, Done& d) { n.ReqChangeMission(true, [&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             // The overload called with a bool is sent as API type 2 with "AD"; the next row
             // passes a number and must reach the other overload, API type 5 with "INDEX".
             EXPECT_EQ(s.GetUserData()->MISSION.INDEX, 2);
             EXPECT_EQ(s.GetUserData()->MISSION.AD_EDDT, 1767225700000);
         }},
        {"ReqChangeMission(index)", "mission", 5, true, R"(,"INDEX":3)",
         R"({"MISSION":{"INDEX":3,"EDDT":0,"AD_EDDT":1767225700000}})",
         [](NetworkManager& n, Done& d) { n.ReqChangeMission(3, [&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_EQ(s.GetUserData()->MISSION.INDEX, 3);
         }},
        {"ReqReductionMission", "mission", 3, true, R"(,"AD":false)",
         R"({"MISSION":{"INDEX":3,"EDDT":1767226000000,"AD_EDDT":1767225800000}})",
         [](NetworkManager& n, Done& d) { n.ReqReductionMission(false, [&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_EQ(s.GetUserData()->MISSION.EDDT, 1767226000000);
         }},
        {"ReqFinishMission", "mission", 4, true, "",
         R"({"OBTAIN_ITEM":{"211":{"ITEM_CODE":211,"QTY":1,"DT":0}},"ITEM":{"211":{"ITEM_CODE":211,"QTY":1,"DT":0}},)"
         R"("MISSION":{"INDEX":1,"EDDT":0,"AD_EDDT":0}})",
         [](NetworkManager& n, Done& d) {
             n.ReqFinishMission([&d](const NetworkManager::ItemQueue& q) { ++d.calls, d.queue = q; });
         },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             ASSERT_EQ(d.calls, 1);
             ASSERT_TRUE(d.queue && d.queue->size() == 1);
             EXPECT_EQ(d.queue->front().ITEM_CODE, 211);
             // Item 211 was not held before, so the whole total of 1 is the reward. The mail row
             // below counts from it.
             EXPECT_EQ(d.queue->front().QTY, 1);
             EXPECT_EQ(s.GetItemQty(211), 1);
             EXPECT_EQ(s.GetUserData()->MISSION.INDEX, 1);
         }},
        {"ReqOpenMail", "mail", 1, true, R"(,"MAIL_ID":"900")",
         R"({"MAIL":{"900":{"MAIL_ID":900,"TYPE":10,"OPEN_DT":1767225606000}}})",
         [&unread](NetworkManager& n, Done& d) { n.ReqOpenMail(&unread, [&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             // Stops here if the mail is missing, because the next line reads through the pointer.
             ASSERT_TRUE(FindMail(s, 900));
             EXPECT_EQ(FindMail(s, 900)->OPEN_DT, 1767225606000);
         }},
        {"ReqObtainMail", "mail", 2, true,
         R"(,"MAIL_ID":"900","SELECTED_ITEM":{"900":{"0":{"ITEM_CODE":200,"QTY":10},"1":{"ITEM_CODE":201,"QTY":1}}})",
         R"({"OBTAIN_ITEM":{"200":{"ITEM_CODE":200,"QTY":230,"DT":0},"211":{"ITEM_CODE":211,"QTY":2,"DT":0}},)"
         R"("ITEM":{"200":{"ITEM_CODE":200,"QTY":230,"DT":0},"211":{"ITEM_CODE":211,"QTY":2,"DT":0}},)"
         R"("MAIL":{"900":{"MAIL_ID":900,"TYPE":10,"OPEN_DT":1767225606000,"OBTAIN_DT":1767225607000}}})",
         [](NetworkManager& n, Done& d) {
             // The picks are grouped by mail ID. In the request their positions become the keys
             // "0" and "1", with the code and the amount of each item; the third value is not
             // sent.
             const NetworkManager::SelectedItems picks = {{900, {{200, 10, 0}, {201, 1, 0}}}};
             n.ReqObtainMail(900, picks,
                             [&d](const NetworkManager::ItemQueue& q) { ++d.calls, d.queue = q; });
         },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             ASSERT_EQ(d.calls, 1);
             // The queue follows the answer's OBTAIN_ITEM (200 and 211), not the picks that were
             // sent (200 and 201). For item 200 it holds 230 - 220 = 10, counted from the total
             // the offerwall row left.
             ASSERT_TRUE(d.queue && d.queue->size() == 2);
             EXPECT_EQ((*d.queue)[0].ITEM_CODE, 200);  // the answer's order
             EXPECT_EQ((*d.queue)[0].QTY, 10);
             EXPECT_EQ((*d.queue)[1].ITEM_CODE, 211);
             EXPECT_EQ((*d.queue)[1].QTY, 1);  // 2 now, 1 held before
             EXPECT_EQ(FindMail(s, 900)->OBTAIN_DT, 1767225607000);
         }},
        {"ReqDeleteMail", "mail", 3, true, R"(,"MAIL_ID":"900")", R"({"MAIL":{"900":null}})",
         [](NetworkManager& n, Done& d) { n.ReqDeleteMail(900, [&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_EQ(FindMail(s, 900), nullptr);
             // A null in the answer removes the mail under that key and no other, so the
             // purchase's mail has to survive.
             EXPECT_NE(FindMail(s, 901), nullptr);
         }},
        {"ReqClearInvalidMail", "onUpdateUserData", 0, true, R"(,"MAIL":{"555":null})", nullptr,
         [](NetworkManager& n, Done& d) { n.ReqClearInvalidMail([&d] { ++d.calls; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_EQ(FindMail(s, 555), nullptr);  // removed on the backend and here
             EXPECT_NE(FindMail(s, 556), nullptr);  // always valid
         },
         [](NetworkFixture& f) {
             // Two mails on the backend, one long expired; a new sign-in brings them.
             AddServerMail(*f.m_Server, f.m_Account->GetUUID(), 555, 1000, 2000);
             // A start and an end of 0 mean that the mail has no time limit, so the cleanup must
             // leave it alone.
             AddServerMail(*f.m_Server, f.m_Account->GetUUID(), 556, 0, 0);
             // Reports a successful identity sign-in directly, which makes the client sign in to
             // the backend again and fetch the player with the new mails.
             f.net->ResSignIn(NetworkAccount::kAUTH_STATE::Success);
             ASSERT_TRUE(f.Settle());
             // The expired mail must have arrived first; otherwise its absence after the request
             // would prove nothing.
             ASSERT_NE(FindMail(*DataManager::Instance(), 555), nullptr);
         }},
        // Last: once the backend offers it, the account is gone afterwards.
        {"ReqAccountDrop",
         "user",
         13,
         true,
         "",
         R"({"NAME":"Dropped"})",
         [](NetworkManager& n, Done& d) { n.ReqAccountDrop([&d](bool ok) { ++d.calls, d.flag = ok; }); },
         [](NetworkFixture&, DataManager& s, const Done& d) {
             EXPECT_EQ(d.calls, 1);
             EXPECT_TRUE(d.flag);                          // confirmed
             // The recorded answer carries a NAME on purpose: if it were merged like the other
             // answers, the player would now be called "Dropped".
             EXPECT_NE(s.GetUserData()->NAME, "Dropped");  // the answer is not applied
         },
         {},
         true},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.setup) row.setup(*this);
        // A row without a recorded answer goes to the backend. The probe runs just for rows that
        // have an answer and allow the switch, so the other rows create no extra player.
        const bool live =
            !row.answer || (row.liveWhenOffered && Offers(*m_Server, row.function, row.apiType));
        SCOPED_TRACE(live ? "answered by the backend" : "recorded answer");
        if (!live) m_Recorder->Answer(row.function, row.answer);
        // Drops the requests that the setup sent, so the first recorded call below is the one this
        // row made.
        m_Recorder->ClearCalls();
        // The values the request is built from, read as it is sent.
        std::string uuid, local, now, dt, mission;
        // Takes the values at the moment of sending, since the clock moves on and the merge may
        // change DT and the mission. Just the first call is captured, to match the first call
        // compared below. The test on local covers a request sent while the UUID is still empty,
        // as local is never empty once it has been set.
        m_Recorder->onCall = [&] {
            if (!uuid.empty() || !local.empty()) return;
            uuid = m_Account->GetUUID();
            local = std::to_string(data()->GetLocalCurrentTime());
            now = std::to_string(data()->GetCurrentTime());
            // Before the sign-in there is no player yet. The rows that run then expect no DT, so
            // the empty text is not used.
            dt = data()->GetUserData() ? std::to_string(data()->GetUserData()->DT) : "";
            const auto m = data()->GetUserMissionData();
            mission = m ? std::to_string(m->INDEX) : "-";
        };
        Done done;
        row.call(*net, done);
        // (a sign-in sends its request after the identity service answered)
        ASSERT_TRUE(FramesUntil([this] { return !m_Recorder->Calls().empty(); }));
        // Waits until the answer is merged and the completion has run. The checks need both, and
        // the completion writes into Done, which ends with this pass of the loop.
        ASSERT_TRUE(Settle());
        ASSERT_FALSE(m_Recorder->Calls().empty());
        const auto& sent = m_Recorder->Calls().front();
        EXPECT_EQ(sent.function, row.function);
        // Stays empty for API type -1, where the client has to send no data at all.
        std::string expected;
        if (row.apiType >= 0) {
            // For ReqEquipCostume this gives
            // {"UUID":"u","LOCAL_DT":"l","API_TYPE":4,"SERVER_VERSION":1,"DT":"d","INDEX":4001},
            // with u, l and d for the captured values. Times are strings, while the API type and
            // the version are plain numbers.
            expected = R"({"UUID":")" + uuid + R"(","LOCAL_DT":")" + local + R"(","API_TYPE":)" +
                       std::to_string(row.apiType) + R"(,"SERVER_VERSION":1)" +
                       (row.withDT ? R"(,"DT":")" + dt + "\"" : "") + row.extraKeys + "}";
            // The row's own text decides the JSON type: "$N" stands in quotes there and becomes a
            // string, $M has none and becomes a number.
            expected = Replace(Replace(expected, "$N", now), "$M", mission);
        }
        EXPECT_EQ(sent.data, expected);
        // The hook refers to variables of this pass, so it has to go before they do; the next
        // row's setup may already send requests.
        m_Recorder->onCall = nullptr;
        row.check(*this, *data(), done);
        // Whatever the answer was, the operation must have given back its busy count and closed
        // the progress display; a leftover would also carry over into the next row.
        EXPECT_EQ(busy()->RequestCount(), 0);
        EXPECT_FALSE(gm()->IsActive<UINetworkProgress>());
    }
    AppDataObserver::OnCheckNewMail.Remove(mailListener);
}

}  // namespace
}  // namespace Quillmoth
