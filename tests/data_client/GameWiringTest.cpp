// The request layer as the game wires it: no client or account set by hand, the callable client of
// the embedded backend (Seam<CloudConnection>) and the game's sign-in (FirebaseManager).
#include <gtest/gtest.h>

#include "SignInFixture.h"
#include "data/DataManager.h"
#include "data/TableManager.h"
#include "data/client/NetworkManager.h"

namespace Quillmoth {
namespace {

class GameWiringTest : public Testing::SignInFixture {
protected:
    void TearDown() override {
        NetworkManager::DisposeInstance();
        DataManager::DisposeInstance();
        TableManager::DisposeInstance();
        SignInFixture::TearDown();
    }
};

TEST_F(GameWiringTest, AGuestSignsInThroughTheGamesSignInAndTheEmbeddedBackend) {
    FirebaseManager* firebase = Ready();
    NetworkManager* net = NetworkManager::Instance();
    ASSERT_NE(net->GetFunctionsClient(), nullptr);
    // This build's entry names the backend's table set 1.
    DataManager::Instance()->SetServerData(ParseJson(
        R"({"DT":1767225600000,"PLATFORM":{"AOS":{"VERSION":[{"VERSION_CODE":71,"SERVER_VERSION":1}]}}})"));
    std::vector<std::string> notes;
    const int listener =
        NetworkManager::OnNotifyTitle.Add([&](Enum e) { notes.push_back(std::string(e.Name())); });
    net->ReqSignIn(SettingData::kLOGIN_TYPE::Guest);
    EXPECT_TRUE(RunUntil([&] { return !notes.empty() && net->InFlight() == 0; }));
    NetworkManager::OnNotifyTitle.Remove(listener);
    EXPECT_EQ(notes, std::vector<std::string>{"SignInSuccess"});
    EXPECT_FALSE(firebase->GetUUID().empty());
    EXPECT_EQ(net->GetDefaultNode(8)["UUID"], firebase->GetUUID());
    EXPECT_EQ(net->GetLoginType(), SettingData::kLOGIN_TYPE::Guest);
    ASSERT_NE(DataManager::Instance()->GetUserData(), nullptr);
    EXPECT_EQ(DataManager::Instance()->GetItemQty(200), 30);  // the backend's starting inventory
}

}  // namespace
}  // namespace Quillmoth
