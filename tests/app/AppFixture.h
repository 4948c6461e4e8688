// A headless engine over a temporary resource folder, for the application frame's tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/AssetBundleSetting.h"
#include "app/CommonOverlays.h"
#include "app/Constants.h"
#include "app/GameManager.h"
#include "app/PoolManager.h"
#include "content/TextManager.h"
#include "game/GameComponents.h"
#include "game/Initialization.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/layout.h"

namespace Quillmoth::Testing {

class AppFixture : public ::testing::Test {
protected:
    std::filesystem::path m_Folder;              // this test's resources
    std::unique_ptr<HeadlessEngine> m_Headless;  // the engine under test

    void SetUp() override {
        m_Folder = std::filesystem::temp_directory_path() /
                   ("qm-app-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
        RegisterGameComponents();
        AssetBundleSetting::Reset();
        TextManager::DisposeInstance();
    }
    void TearDown() override {
        m_Headless.reset();
        AssetBundleSetting::Reset();
        TextManager::DisposeInstance();
        std::filesystem::remove_all(m_Folder);
    }
    // Starts the engine; `resourceFolder` empty: this test's folder, else the folder given.
    HeadlessEngine& Start(Vec2 screen = {720, 1280}, std::string resourceFolder = {}) {
        EngineConfig c;
        c.resourceFolder = resourceFolder.empty() ? m_Folder.string() : resourceFolder;
        m_Headless = std::make_unique<HeadlessEngine>(c, screen);
        return *m_Headless;
    }
    void Write(const std::string& relative, const std::string& text) {
        const auto p = m_Folder / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // A template whose root carries a panel of `depth` and a component of `type`.
    void WriteLayer(const std::string& path, const std::string& type, int depth) {
        Write(path + ".json", R"({"name": ")" + type + R"(", "components": [{"type": "Panel", "depth": )" +
                                  std::to_string(depth) + R"(}, {"type": ")" + type + R"("}]})");
    }
    Node* MakeUIRoot() {
        Node* root = m_Headless->GetScene().CreateNode("UIRoot");
        root->SetTag("UIRoot");
        GameManager::Instance()->InitUIRootTag(kTAG::UIRoot);
        PoolManager::Instance()->Initialization(kTAG::UIRoot);
        return root;
    }
};

}  // namespace Quillmoth::Testing
