// A headless engine for the common overlays: the real templates behind a temporary folder (which
// holds the test's own text tables and layers), the UI root, the start-up pools, a touch router and a
// journal of the interface sounds asked for.
#pragma once

#include <string>
#include <vector>

#include <functional>

#include "AppFixture.h"
#include "app/OverlaySupport.h"
#include "game/GameOverlayServices.h"
#include "game/GameSeams.h"
#include "platform/Seam.h"
#include "platform/touch.h"

namespace Quillmoth::Testing {

// The game's overlay services, with the test's own item quantities and screens.
class TestOverlayServices final : public GameOverlayServices {
public:
    std::function<int64_t(int)> itemQty;      // owned quantities, when the test has them
    std::function<void(Enum)> shopOpener;     // the shop, when the test has one
    std::function<void()> settingOpener;      // the settings screen, when the test has one
    std::function<void(Enum)> lobbyNotifier;  // the lobby, when the test has one

    int64_t GetItemQty(int itemCode) override { return itemQty ? itemQty(itemCode) : 0; }
    void OpenShop(Enum notify) override {
        if (shopOpener) shopOpener(notify);
    }
    void OpenSetting() override {
        if (settingOpener) settingOpener();
    }
    void NotifyLobby(Enum notify) override {
        if (lobbyNotifier) lobbyNotifier(notify);
    }
};

class OverlayFixture : public AppFixture {
protected:
    std::vector<std::string> m_Sounds;          // "CONFIRM", or "REWARD@SFX" for a sound of the SFX bundle
    Node* m_Root = nullptr;                     // the UI root
    TestOverlayServices* m_Services = nullptr;  // installed for the test

    void SetUp() override {
        AppFixture::SetUp();
        OverlaySupport::Reset();
        auto services = std::make_unique<TestOverlayServices>();
        m_Services = services.get();
        Seam<OverlayServices>::Install(std::move(services));
        Start();
        m_Headless->GetEngine().GetResources().AddSearchFolder(Resources::DefaultResourceFolder());
        m_Root = MakeUIRoot();
        UIEventSystem::Ensure(m_Headless->GetScene());
        LoadTexts(true,
                  {{999, "Cancel"}, {1000, "OK"}, {5, "Leave the episode?"}, {6, "Later"}, {7, "Leave"}});
        LoadTexts(
            false,
            {{2046, "Not enough gems"}, {1586, "{0} x{1}"}, {200, "Gem"}, {201, "Hint"}, {211, "Ticket"}});
        OverlaySupport::OnPlaySound.Add([this](std::string_view key, bool fromBundle) {
            m_Sounds.push_back(std::string(key) + (fromBundle ? "@SFX" : ""));
        });
        PoolManager* pools = PoolManager::Instance();
        pools->Create<UIToast>(Constants::kPREFAB_UI_COMMON_TOAST, 1);
        pools->Create<UIPopUp>(Constants::kPREFAB_UI_POPUP, 1);
        pools->Create<UITouchEffect>(Constants::kPREFAB_UI_COMMON_TOUCH_EFFECT, 1);
        pools->Create<UIAssetDirection>(Constants::kPREFAB_UI_COMMON_ASSET_DIRECTION, 1);
    }
    void TearDown() override {
        OverlaySupport::Reset();
        AppFixture::TearDown();
        m_Services = nullptr;
        GameSeams::Reinstall();
    }

    // A text table (the same text in every language column).
    static void LoadTexts(bool local, const std::vector<std::pair<int, std::string>>& texts) {
        std::string json = "[";
        for (const auto& [id, text] : texts) {
            if (json.size() > 1) json += ",";
            json += R"({"INDEX": )" + std::to_string(id) + R"(, "SCRIPT": {"ENGLISH": ")" + text +
                    R"(", "KOREAN": ")" + text + R"(", "SPANISH": ")" + text + R"(", "RUSSIAN": ")" + text +
                    "\"}}";
        }
        TextManager::Instance()->LoadJson(json + "]", local, true, "test texts");
    }
    // A tap on a node's position (down in one frame, up in the next).
    void TapOn(const Node* node) {
        const Vec3 w = node->WorldPosition();
        m_Headless->Tap(m_Headless->DesignToScreen({w.x, w.y}));
        m_Headless->Step();
        m_Headless->Step();
    }
    void BackKey() {
        m_Headless->PressKey(Key::Back);
        m_Headless->Step();
        m_Headless->ReleaseKey(Key::Back);
        m_Headless->Step();
    }
    std::vector<std::string> TakeSounds() {
        std::vector<std::string> s;
        s.swap(m_Sounds);
        return s;
    }
    // The popup in use (not in the pool), or none.
    UIPopUp* OpenPopup() const {
        std::vector<UIPopUp*> all;
        m_Root->GetComponentsInChildren(all);
        for (UIPopUp* p : all) {
            if (p->IsInUse()) return p;
        }
        return nullptr;
    }
};

}  // namespace Quillmoth::Testing
