// A headless engine with a story camera, the layer registry, the slot pool and code-drawn character
// pictures, for the character layer's tests.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "CharacterPictures.h"
#include "app/CommonOverlays.h"
#include "app/GameManager.h"
#include "app/PoolManager.h"
#include "game/GameComponents.h"
#include "game/Initialization.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/layout.h"
#include "presentation/PresentationComponents.h"
#include "presentation/SpriteManager.h"
#include "presentation/UICharacter.h"
#include "presentation/UICharacterSlot.h"
#include "story/StoryManager.h"
#include "story/UIBaseChatting.h"
#include "story/UIBaseInference.h"
#include "story/UIBaseReward.h"
#include "story/UIBaseScript.h"
#include "story/UIBaseSelect.h"
#include "story/UIBaseVNDebug.h"
#include "story/UIScript.h"
#include "story/VNTools.h"

namespace Quillmoth::Testing {

// Stands for the dialogue box: says whether a line types, and records the messages it receives.
class FakeScript : public UIBaseScript {
public:
    const char* ClassName() const override { return "FakeScript"; }
    void UpdateUI(VNScriptData&, bool, std::function<void()> cb) override {
        if (cb) cb();
    }
    bool GetIsScriptDirection() const override { return m_Typing; }
    void Notify(Enum value) override { m_Messages.emplace_back(value.Name()); }

    bool m_Typing = false;                // the line types now
    std::vector<std::string> m_Messages;  // member names of every message, in order
};

// A slot template with the real one's node layout and offsets that the tests can tell apart.
inline constexpr const char* kTestSlotTemplate = R"({
  "name": "Slot",
  "components": [
    { "type": "UICharacterSlot",
      "textureOfBody": "Body", "widgetOfFace": "Body/Face",
      "rootOfEyes": "Body/Face/Eyes", "textureOfEyes": ["Body/Face/Eyes/1", "Body/Face/Eyes/2"],
      "rootOfMouth": "Body/Face/Mouth", "textureOfMouth": ["Body/Face/Mouth/1", "Body/Face/Mouth/2"],
      "rootOfEmotion": "Body/Face/Emotion", "spritesOfEmotion": ["Body/Face/Emotion/1", "Body/Face/Emotion/2"],
      "animationOfEyes": "", "animationOfMouth": "Body/Face",
      "listOfPosition": [{"CODE": 0, "POS": [0, 500]}, {"CODE": 1, "POS": [-200, 500]},
                         {"CODE": 2, "POS": [200, 500]}, {"CODE": 3, "POS": [0, 300]}],
      "listOfBodyPosition": [{"CODE": 2, "POS": [10, -20]}],
      "listOfFacePosition": [{"CODE": 2, "POS": [0, -230]}, {"CODE": 3, "POS": [0, -230]},
                             {"CODE": 9, "POS": [0, -230]}],
      "listOfEyesPosition": [{"CODE": 2, "POS": [0, 14]}],
      "listOfMouthPosition": [{"CODE": 2, "POS": [0, -42]}, {"CODE": 3, "POS": [0, -41]}] },
    { "type": "Panel", "depth": 1 },
    { "type": "Animation", "defaultClip": "Blink", "clips": [
      { "name": "Blink", "length": 0.24, "tracks": [
        { "path": "Body/Face/Eyes/1", "property": "Active", "curve": [[0, 1], [0.06, 0], [0.18, 1], [0.24, 0]] },
        { "path": "Body/Face/Eyes/2", "property": "Active", "curve": [[0, 0], [0.06, 1], [0.18, 0]] } ] } ] }
  ],
  "children": [
    { "name": "Body", "components": [{ "type": "TexturedWidget", "pivot": "Top" }],
      "children": [
        { "name": "Face",
          "components": [{ "type": "Panel" },
                         { "type": "Animation", "defaultClip": "Talk", "clips": [
                           { "name": "Talk", "length": 0.3, "tracks": [
                             { "path": "Mouth/1", "property": "Active", "curve": [[0, 1], [0.1, 0]] },
                             { "path": "Mouth/2", "property": "Active", "curve": [[0, 0], [0.1, 1], [0.2, 0]] } ] } ] }],
          "children": [
            { "name": "Eyes", "children": [
              { "name": "1", "active": false, "components": [{ "type": "TexturedWidget", "depth": 1 }] },
              { "name": "2", "active": false, "components": [{ "type": "TexturedWidget", "depth": 1 }] } ] },
            { "name": "Mouth", "active": false, "children": [
              { "name": "1", "active": false, "components": [{ "type": "TexturedWidget", "depth": 1 }] },
              { "name": "2", "active": false, "components": [{ "type": "TexturedWidget", "depth": 1 }] } ] },
            { "name": "Emotion", "active": false, "children": [
              { "name": "1", "components": [{ "type": "Sprite", "depth": 2 }] },
              { "name": "2", "components": [{ "type": "Sprite", "depth": 2 }] } ] } ] } ] } ]
})";

class CharacterFixture : public ::testing::Test {
protected:
    static constexpr uint64_t kSeed = 20240611u;  // seed of the engine's random source
    static constexpr double kFrame = 0.25;        // frame time of the effect tables, seconds

    void SetUp() override {
        m_Folder = std::filesystem::temp_directory_path() /
                   ("qm-character-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Folder);
        Write("Test/Slot.json", kTestSlotTemplate);
        Write("Test/Layer.json", R"({"name": "UICharacter", "components": [{"type": "Panel", "depth": 30},
            {"type": "UICharacter", "panelOfCharacter": "", "pathOfCharacterPrefab": "Test/Slot"}]})");
        RegisterPresentationComponents();
        RegisterGameComponents();
        EngineConfig config;
        config.resourceFolder = m_Folder.string();
        config.randomSeed = kSeed;
        m_Headless = std::make_unique<HeadlessEngine>(config);
        // The real templates too, behind this test's own folder.
        m_Headless->GetEngine().GetResources().AddSearchFolder(Resources::DefaultResourceFolder());
        StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::ResourcesFolder);
        SpriteManager::DisposeInstance();

        Node* ui = m_Headless->GetScene().CreateNode("UIRoot");
        ui->SetTag("UIRoot");
        m_Camera = ui->CreateChild("MainCamera");
        m_Camera->SetTag("MainCamera");
        m_Camera->AddComponent<Camera>();
        GameManager::Instance()->InitUIRootTag(kTAG::UIRoot);
        PoolManager::Instance()->Initialization(kTAG::UIRoot);

        Hold(PutCharacter(2, 1, {}));
        Hold(PutCharacter(3, 1,
                          {{0.92f, 0.78f, 0.70f, 1}, {0.80f, 0.36f, 0.46f, 1}, {0.12f, 0.10f, 0.16f, 1}}));
        // Characters 8 and 9 are outside the sample cast, so the built-in resources have no pictures
        // of them: 8 gets a body and nothing else, 9 nothing at all.
        Hold({Put("Textures/Character/Char_8/body_1", MakeBody({}, "Textures/Character/Char_8/body_1"))});
        PutEmotionAtlas();
    }
    void TearDown() override {
        SpriteManager::DisposeInstance();
        m_Held.clear();
        m_Headless.reset();
        std::filesystem::remove_all(m_Folder);
    }

    void Write(const std::string& relative, const std::string& text) {
        const auto p = m_Folder / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    static TexturePtr Put(const std::string& path, TexturePtr t) {
        Engine::Current()->GetTextures().Put(path, t);
        return t;
    }
    // The test keeps the pictures it made: the cache releases what nothing else holds.
    void Hold(std::vector<TexturePtr> textures) {
        for (auto& t : textures)
            m_Held.push_back(std::move(t));
    }
    static TexturePtr Cached(const std::string& path) { return Engine::Current()->GetTextures().Load(path); }

    UICharacter* PushLayer(const std::string& path = "Test/Layer") {
        GameManager::Instance()->Push<UICharacter>(path, nullptr, m_Camera);
        return GameManager::Instance()->GetObject<UICharacter>();
    }
    // A layer, shown once, with a frame of kFrame seconds behind it (effects draw their first step
    // with the frame time of the frame they start in).
    UICharacter* Layer() {
        UICharacter* layer = PushLayer();
        EXPECT_NE(layer, nullptr);
        m_Headless->Step(kFrame);
        return layer;
    }
    FakeScript* AttachScript() {
        auto* script = m_Headless->GetScene().CreateNode("Script")->AddComponent<FakeScript>();
        StoryManager::Instance()->SetLayers(nullptr, nullptr, nullptr, nullptr, script, nullptr);
        return script;
    }

    static VNCharacterData Char(int code, int face = 1,
                                VNCharacterData::kEFFECT effect = VNCharacterData::kEFFECT::None,
                                VNCharacterData::kPOSITION place = VNCharacterData::kPOSITION::Center) {
        VNCharacterData d;
        d.CODE = code;
        d.BODY = 1;
        d.FACE = face;
        d.EFFECT = effect;
        d.POSITION = place;
        return d;
    }
    // Shows one step and returns how often its end callback ran before UpdateUI returned. The layer
    // may call the callback on a later frame, so without `calls` it counts into a counter of the
    // fixture's own, which lives as long as the layer.
    int Show(UICharacter* layer, std::vector<VNCharacterData> list, int* calls = nullptr) {
        int* counter = calls ? calls : &m_ShowCalls.emplace_back(0);
        layer->UpdateUI(list, 0, [counter] { ++*counter; });
        return *counter;
    }
    static UICharacterSlot* SlotAt(UICharacter* layer, size_t i) {
        return i < layer->Slots().size() ? dynamic_cast<UICharacterSlot*>(layer->Slots()[i].Get()) : nullptr;
    }

    std::filesystem::path m_Folder;              // this test's resources
    std::unique_ptr<HeadlessEngine> m_Headless;  // the engine under test
    Node* m_Camera = nullptr;                    // the story camera's node
    std::vector<TexturePtr> m_Held;              // pictures made for the test
    std::deque<int> m_ShowCalls;                 // end-callback counts of Show calls given none
};

}  // namespace Quillmoth::Testing
