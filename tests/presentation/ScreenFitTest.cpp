// FixedPosition and FixedRatio on a 1080 x 2340 phone (portrait) and the same phone turned.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/CommonOverlays.h"
#include "app/GameManager.h"
#include "game/GameComponents.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/layout.h"
#include "presentation/FixedPosition.h"
#include "presentation/FixedRatio.h"
#include "presentation/PresentationComponents.h"

using namespace Quillmoth;

namespace {

// Checks how two layout components adapt a node to a screen longer than the design: one shifts its
// position, the other multiplies its scale. Start creates an engine with a given window and hands
// GameManager the design size, then Build makes a node from JSON and the test compares its local
// transform with hand-computed numbers. Start has to run first, because the engine and the screen
// margins come from it. An undelayed, automatic component has already acted when Build returns,
// and a later frame shows that it has left the node and did not act twice.
class ScreenFitTest : public ::testing::Test {
protected:
    std::unique_ptr<HeadlessEngine> h;

    void SetUp() override {
        RegisterGameComponents();
        RegisterPresentationComponents();
    }
    // A 2340-pixel-long phone; portrait keeps the 720 x 1280 design, landscape a 1280 x 720 one.
    void Start(bool portrait) {
        // Assigning the new pointer alone would construct the second engine before destroying the
        // first, so the old one is released beforehand.
        h.reset();  // one engine at a time
        h = std::make_unique<HeadlessEngine>(EngineConfig{}, portrait ? Vec2{1080, 2340} : Vec2{2340, 1080});
        if (portrait)
            GameManager::Instance()->InitDefaultScreenSize(720, 1280, ScreenOrientation::Portrait);
        else
            GameManager::Instance()->InitDefaultScreenSize(1280, 720, ScreenOrientation::LandscapeLeft);
    }
    // A node at (10, 20, 0) with scale (2, 2, 1) carrying one component of `type` with `fields`.
    Node* Build(const std::string& type, const std::string& fields) {
        // `fields` is raw JSON without a leading comma; one is added only when it is not empty, as
        // a stray comma would break the parse.
        const std::string text =
            R"({"name": "W", "position": [10, 20, 0], "scale": [2, 2, 1], "components": [{"type": ")" + type +
            "\"" + (fields.empty() ? "" : ", " + fields) + "}]}";
        // With exceptions turned off, malformed text gives a discarded value instead of throwing.
        const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        return Layout::Instantiate(j, "test", nullptr);
    }
};

TEST_F(ScreenFitTest, EdgeAnchoredWidgetsMoveByTheMarginOfTheStretchedAxis) {
    struct Case {
        bool portrait;
        const char* type;
        Vec2 move;
    };
    // Half types move by half the margin, 140 / 2 = 70. Portrait has no margin along x, so "Left"
    // stays put there, just as "Top" does in landscape.
    const std::vector<Case> cases = {
        {true, "Top", {0, 140}},        {true, "Bottom", {0, -140}}, {true, "HalfTop", {0, 70}},
        {true, "HalfBottom", {0, -70}}, {true, "Left", {0, 0}},      {true, "None", {0, 0}},
        {false, "Left", {-140, 0}},     {false, "Right", {140, 0}},  {false, "Top", {0, 0}},
    };
    for (const Case& c : cases) {
        Start(c.portrait);
        // The layer stack's margin on this phone: 1280 x (1.21875 - 1) / 2, along y or, turned, x.
        ASSERT_FLOAT_EQ(
            c.portrait ? GameManager::Instance()->FixPixel.y : GameManager::Instance()->FixPixel.x, 140.0f);
        Node* n = Build("FixedPosition", std::string(R"("positionType": ")") + c.type + "\"");
        ASSERT_NE(n, nullptr);
        const std::string what = std::string(c.portrait ? "portrait " : "landscape ") + c.type;
        EXPECT_FLOAT_EQ(n->LocalPosition().x, 10 + c.move.x) << what;
        EXPECT_FLOAT_EQ(n->LocalPosition().y, 20 + c.move.y) << what;
        h->Step();
        EXPECT_EQ(n->GetComponent<FixedPosition>(), nullptr) << what << ": removes itself";
        EXPECT_FLOAT_EQ(n->LocalPosition().y, 20 + c.move.y) << what << ": moved once";
    }
}

TEST_F(ScreenFitTest, ADelayedMoveWaitsAndAMoveWithoutAutoStartWaitsForTheCaller) {
    Start(true);
    Node* n = Build("FixedPosition", R"("positionType": "Top", "startDelay": 0.5)");
    // Five frames stay below the 0.5 s delay; the next two bring the total to 7 x 0.08 = 0.56 s,
    // and the node moves to 20 + 140 = 160.
    h->StepFrames(5, 0.08);  // 0.4 s
    EXPECT_FLOAT_EQ(n->LocalPosition().y, 20.0f);
    h->StepFrames(2, 0.08);
    EXPECT_FLOAT_EQ(n->LocalPosition().y, 160.0f);
    h->StepFrames(10, 0.08);
    EXPECT_FLOAT_EQ(n->LocalPosition().y, 160.0f);

    Node* m = Build("FixedPosition", R"("positionType": "Top", "isAutoStart": false)");
    h->StepFrames(3);
    EXPECT_FLOAT_EQ(m->LocalPosition().y, 20.0f);
    // The type passed by the caller wins over the "Top" of the layout: 20 - 70 = -50.
    m->GetComponent<FixedPosition>()->UpdatePosition(FixedPosition::kTYPE::HalfBottom);
    EXPECT_FLOAT_EQ(m->LocalPosition().y, -50.0f);
}

TEST_F(ScreenFitTest, StretchedWidgetsScaleByTheRatioAndKeepTheirDepthScale) {
    struct Case {
        const char* type;
        Vec2 factor;
    };
    // Screen proportion over design proportion: (2340 / 1080) / (1280 / 720) = 1.21875.
    const float r = 1.21875f;
    const std::vector<Case> cases = {{"FitToRatio", {1, r}},
                                     {"FitToPortrait", {r, r}},
                                     {"FitToHorizontal", {1, 1}},
                                     {"FitToTablet", {1, r}}};
    Start(true);
    for (const Case& c : cases) {
        Node* n = Build("FixedRatio", std::string(R"("ratioType": ")") + c.type + "\"");
        EXPECT_FLOAT_EQ(n->LocalScale().x, 2 * c.factor.x) << c.type;
        EXPECT_FLOAT_EQ(n->LocalScale().y, 2 * c.factor.y) << c.type;
        EXPECT_FLOAT_EQ(n->LocalScale().z, 1.0f) << c.type;
        h->Step();
        EXPECT_EQ(n->GetComponent<FixedRatio>(), nullptr) << c.type;
        EXPECT_FLOAT_EQ(n->LocalScale().y, 2 * c.factor.y) << c.type << ": scaled once";
    }
    // Landscape stretches x: the tablet fit takes the smaller factor for x.
    Start(false);
    EXPECT_EQ(FixedRatio::ScaleFor(FixedRatio::kTYPE::FitToTablet, GameManager::Instance()->Ratio).x, 1.0f);
    Node* n = Build("FixedRatio", R"("ratioType": "FitToHorizontal")");
    // The x factor is applied to y as well, so y becomes 2 x 1.21875 = 2.4375; in portrait the
    // same type changed nothing because the x factor was 1.
    EXPECT_FLOAT_EQ(n->LocalScale().y, 2 * r);
}

}  // namespace
