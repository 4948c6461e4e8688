// The background particle pools and the background's one-effect-at-a-time rule.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "app/CommonOverlays.h"
#include "game/GameComponents.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/layout.h"
#include "presentation/PresentationComponents.h"
#include "presentation/VNBackgroundParticles.h"
#include "presentation/VNParticleManager.h"
#include "presentation/VNParticleObject.h"

using namespace Quillmoth;

namespace {

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Folder = std::filesystem::temp_directory_path() /
                   ("qm-particles-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Folder);
        // Two particle templates; the rain one has a child, so the two can be told apart.
        Write("Particles/Snow.json", R"({"name": "Snow", "components": [{"type": "VNParticleObject"}]})");
        Write("Particles/Rain.json", R"({"name": "Rain", "components": [{"type": "VNParticleObject"}],
                                        "children": [{"name": "Drop"}]})");
        RegisterPresentationComponents();
        RegisterGameComponents();
        EngineConfig config;
        config.resourceFolder = m_Folder.string();
        m_Headless = std::make_unique<HeadlessEngine>(config);
        m_Widget = m_Headless->GetScene().CreateNode("BackgroundWidget");
    }
    void TearDown() override {
        VNParticleManager::DisposeInstance();
        m_Headless.reset();
        std::filesystem::remove_all(m_Folder);
    }
    void Write(const std::string& relative, const std::string& text) {
        const auto p = m_Folder / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    static VNBackgroundParticleData Entry(const std::string& image, const std::string& path) {
        return {image, nullptr, path};
    }
    static VNParticleManager* Manager() { return VNParticleManager::Instance(); }
    // An instance is idle: hidden and kept under the manager's node.
    static bool IsIdle(SObject* o) {
        return o && !o->GetNode()->ActiveSelf() && o->GetNode()->Parent() == Manager()->GetNode();
    }

    std::filesystem::path m_Folder;              // this test's resources
    std::unique_ptr<HeadlessEngine> m_Headless;  // the engine under test
    Node* m_Widget = nullptr;                    // stands for the background's picture widget
};

// ---- the pools ----------------------------------------------------------------------------------

TEST_F(ParticleTest, NamesWithoutAPoolGiveNothingAndTakeNothingBack) {
    EXPECT_FALSE(Manager()->HasKey("bg_snow"));
    EXPECT_EQ(Manager()->Pop("bg_snow", m_Widget), nullptr);

    // An object named after no pool stays where it is, as it is.
    Node* stray = m_Headless->GetScene().CreateNode("bg_snow", m_Widget);
    SObject* object = stray->AddComponent<VNParticleObject>();
    EXPECT_FALSE(Manager()->Push(object));
    EXPECT_FALSE(Manager()->Push(nullptr));
    EXPECT_EQ(stray->Parent(), m_Widget);
    EXPECT_TRUE(stray->ActiveSelf());

    Manager()->Create(Entry("bg_rain", "Particles/Rain"), 1);
    EXPECT_FALSE(Manager()->Push(object)) << "a pool of another name does not take it";
    EXPECT_EQ(Manager()->IdleCount("bg_rain"), 1u);
}

TEST_F(ParticleTest, CreateTwiceKeepsTheFirstPool) {
    Manager()->Create(Entry("bg_snow", "Particles/Snow"), 2);
    Manager()->Create({"bg_snow", Layout::LoadTemplate("Particles/Rain"), ""}, 5);
    EXPECT_EQ(Manager()->IdleCount("bg_snow"), 2u);
    SObject* a = Manager()->Pop("bg_snow", m_Widget);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetNode()->ChildCount(), 0u) << "built from the first entry's template";
}

TEST_F(ParticleTest, PopNamesAndPlacesAnInstanceAndDisposeGivesItBack) {
    struct Case {
        const char* label;
        VNBackgroundParticleData data;
    };
    const Case cases[] = {
        {"from a template path", Entry("bg_snow", "Particles/Snow")},
        {"from a loaded template", {"bg_rain", Layout::LoadTemplate("Particles/Rain"), ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string& name = c.data.IMAGE_NAME;
        Manager()->Create(c.data, 1);
        ASSERT_TRUE(Manager()->HasKey(name));
        EXPECT_EQ(Manager()->IdleCount(name), 1u);

        SObject* a = Manager()->Pop(name, m_Widget);
        ASSERT_NE(a, nullptr);
        EXPECT_NE(dynamic_cast<VNParticleObject*>(a), nullptr);
        EXPECT_EQ(a->GetNode()->Name(), name);
        EXPECT_EQ(a->GetNode()->Parent(), m_Widget);
        EXPECT_FALSE(a->GetNode()->ActiveSelf()) << "taken out still hidden; the user shows it";
        SObject* b = Manager()->Pop(name, m_Widget);
        ASSERT_NE(b, nullptr) << "an empty pool grows";
        EXPECT_NE(a, b);

        a->Show();
        a->DisposeObject();
        EXPECT_TRUE(IsIdle(a));
        EXPECT_EQ(Manager()->IdleCount(name), 1u);
        EXPECT_EQ(Manager()->Pop(name, m_Widget), a) << "the returned instance is used again";
    }
}

TEST_F(ParticleTest, EntriesWithoutANameOrATemplateAreReported) {
    Testing::LogCapture log;
    Manager()->Create(Entry("", "Particles/Snow"), 1);
    EXPECT_FALSE(Manager()->HasKey(""));
    EXPECT_TRUE(log.Contains("IMAGE_NAME"));

    Manager()->Create(Entry("bg_empty", ""), 3);
    EXPECT_TRUE(log.Contains("bg_empty"));
    EXPECT_TRUE(Manager()->HasKey("bg_empty"));
    EXPECT_EQ(Manager()->Pop("bg_empty", m_Widget), nullptr);

    Manager()->Create(Entry("bg_missing", "Particles/Nothing"), 1);
    EXPECT_EQ(Manager()->Pop("bg_missing", m_Widget), nullptr) << "a missing template builds nothing";
}

TEST_F(ParticleTest, ClearDestroysIdleInstancesAndDisposingAnOrphanRemovesIt) {
    Manager()->Create(Entry("bg_snow", "Particles/Snow"), 3);
    Ref<SObject> inUse = Manager()->Pop("bg_snow", m_Widget);
    ASSERT_TRUE(inUse);
    inUse->Show();
    Manager()->Clear();
    EXPECT_FALSE(Manager()->HasKey("bg_snow"));
    EXPECT_EQ(Manager()->GetNode()->ChildCount(), 0u) << "idle instances are destroyed";
    ASSERT_TRUE(inUse) << "an instance in use stays";
    EXPECT_EQ(inUse->GetNode()->Parent(), m_Widget);

    // Its pool is gone: disposing it takes it off the screen for good.
    inUse->DisposeObject();
    EXPECT_FALSE(inUse->GetNode()->ActiveSelf());
    m_Headless->Step();
    EXPECT_FALSE(inUse);
}

TEST_F(ParticleTest, DisposingTheManagerClearsItsPools) {
    Manager()->Create(Entry("bg_snow", "Particles/Snow"), 2);
    Ref<Node> node = Manager()->GetNode();
    Manager()->DisposeObject();
    EXPECT_FALSE(VNParticleManager::HasInstance());
    EXPECT_FALSE(node);
    EXPECT_FALSE(Manager()->HasKey("bg_snow")) << "the next manager starts empty";
}

// ---- the background's rule ----------------------------------------------------------------------

TEST_F(ParticleTest, BackgroundKeepsTheOneEffectThatBelongsToItsPicture) {
    const std::vector<VNBackgroundParticleData> list = {Entry("bg_snow", "Particles/Snow"),
                                                        Entry("bg_rain", "Particles/Rain")};
    const std::vector<VNBackgroundParticleData> none;
    struct Step {
        const char* shown;   // picture shown ("" none)
        bool withList;       // the layer's configuration list, or an empty one
        const char* active;  // the active effect's name afterwards ("" none)
        int sameAs;          // a step whose active object this one must be; -1 none
        bool kept;           // the active object was left as it was (not taken from a pool again)
    };
    const Step steps[] = {
        {"bg_snow", false, "", -1, false},         // 0: no configuration: nothing happens
        {"bg_snow", true, "bg_snow", -1, false},   // 1: the picture's effect comes on
        {"bg_snow", true, "bg_snow", 1, true},     // 2: the same picture keeps it
        {"bg_rain", true, "bg_rain", -1, false},   // 3: another picture switches effects
        {"bg_forest", true, "", -1, false},        // 4: no entry: the effect goes
        {"", true, "", -1, false},                 // 5: no picture: still none
        {"bg_snow", true, "bg_snow", 1, false},    // 6: back to snow: the pooled instance again
        {"bg_forest", false, "bg_snow", 6, true},  // 7: an empty list changes nothing, not even this
    };
    const Vec3 marker{7, 8, 0};  // set on the active object after each step; a pool resets it
    VNBackgroundParticles particles;
    std::vector<Ref<SObject>> seen;  // every step's active object
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        particles.OnTextureChanged(s.shown, s.withList ? list : none, m_Widget);
        SObject* active = particles.Active();
        seen.emplace_back(active);
        if (std::string(s.active).empty()) {
            EXPECT_EQ(active, nullptr);
        } else {
            ASSERT_NE(active, nullptr);
            EXPECT_EQ(active->GetNode()->Name(), s.active);
            EXPECT_EQ(active->GetNode()->Parent(), m_Widget);
            EXPECT_TRUE(active->GetNode()->ActiveSelf()) << "shown";
            EXPECT_EQ(active->GetNode()->LocalPosition() == marker, s.kept);
            active->GetNode()->SetLocalPosition(marker);
        }
        if (s.sameAs >= 0) {
            EXPECT_EQ(active, seen[s.sameAs].Get());
        }
        // Every other effect seen so far is back in its pool.
        for (const Ref<SObject>& other : seen) {
            if (other && other.Get() != active) {
                EXPECT_TRUE(IsIdle(other.Get()));
            }
        }
        if (i == 0) {
            EXPECT_FALSE(Manager()->HasKey("bg_snow")) << "no pool without a configuration";
        }
    }
    EXPECT_EQ(Manager()->IdleCount("bg_snow"), 0u) << "a pool made on demand holds one instance";
    EXPECT_EQ(Manager()->IdleCount("bg_rain"), 1u);
}

TEST_F(ParticleTest, BackgroundTakesANewEffectWhenItsOwnWasDestroyed) {
    const std::vector<VNBackgroundParticleData> list = {Entry("bg_snow", "Particles/Snow")};
    VNBackgroundParticles particles;
    particles.OnTextureChanged("bg_snow", list, m_Widget);
    ASSERT_NE(particles.Active(), nullptr);
    m_Headless->GetScene().DestroyImmediate(particles.Active()->GetNode());
    EXPECT_EQ(particles.Active(), nullptr);
    particles.OnTextureChanged("bg_snow", list, m_Widget);
    ASSERT_NE(particles.Active(), nullptr);
    EXPECT_TRUE(particles.Active()->GetNode()->ActiveSelf());
    EXPECT_EQ(particles.Active()->GetNode()->Parent(), m_Widget);
}

}  // namespace
