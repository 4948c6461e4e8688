// Screen templates: building node trees from JSON layouts, binding fields, the registry and the cache.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "platform/animation.h"
#include "platform/button.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/label.h"
#include "platform/layout.h"
#include "platform/particles.h"
#include "platform/scrollview.h"
#include "platform/sprite.h"
#include "platform/touch.h"
#include "platform/tween.h"

using namespace Quillmoth;
using Quillmoth::Testing::LogCapture;
namespace fs = std::filesystem;

namespace Quillmoth::Testing {

// The gap in the values matters: Calm is 0, Eager 5 and Sleepy 6. The field tests use it, taking 6
// as Sleepy and rejecting 3 (inside the gap) and 7 (past the end).
QM_ENUM(ProbeMood, Calm, Eager = 5, Sleepy);

// One element of LayoutProbe's rewards list. The static Bind is what the binder runs for an
// element, so the initial values here are what an absent or badly typed key leaves behind:
// {"item": "key"} gives a count of 1.
struct ProbeReward {
    std::string item;  // what is given
    int count = 1;     // how many
    static void Bind(FieldBinder& b, ProbeReward& r) {
        b.Field("item", r.item);
        b.Field("count", r.count);
    }
};

// A game-like component with one field of every kind; Awake notes what it could see then.
class LayoutProbe : public Component {
public:
    const char* ClassName() const override { return "LayoutProbe"; }
    // The strings are the keys as written in the JSON. A member whose key is absent or has a value
    // of the wrong form must keep what it held before, so the initializers below double as the
    // expected results of the failure tests. Changing one means changing those tests.
    void BindFields(FieldBinder& b) override {
        b.Field("speed", speed);
        b.Field("ratio", ratio);
        b.Field("count", count);
        b.Field("big", big);
        b.Field("flag", flag);
        b.Field("title", title);
        b.Field("offset", offset);
        b.Field("point", point);
        b.Field("tint", tint);
        b.Field("area", area);
        b.Field("mood", mood);
        b.Field("moods", moods);
        b.Field("weights", weights);
        b.Field("names", names);
        b.Field("target", target);
        b.Field("partner", partner);
        b.Field("sprite", sprite);
        // Unlike the plain lists above, this one is read element by element: an element that is
        // not an object is dropped with a warning and the rest still arrive.
        b.Records("rewards", rewards);
        // The callback gets the raw JSON value and stores its compact text, so {"any": [1, 2]} is
        // kept as {"any":[1,2]} without spaces. The lambda captures this, so it must not outlive
        // the component.
        b.Custom("extra", [this](const nlohmann::json& j) { extra = j.dump(); });
        // Counts whole binding passes. The tests expect exactly 1 even when the component has
        // references to nodes built after it, so references must be filled in without calling
        // BindFields again.
        ++bindCount;
    }

    // Most of these defaults are neither zero nor empty, so that a field left alone can be told
    // from one that was reset. For example, a rejected "speed" must still read 1.5, not 0.
    float speed = 1.5f;
    double ratio = 0.25;
    int count = 3;
    int64_t big = 7;
    bool flag = false;
    std::string title = "untitled";
    Vec2 offset{1, 2};
    // The z of 3 is also seen when only two numbers are written: [7, 8] gives (7, 8, 3).
    Vec3 point{1, 2, 3};
    Color tint{0.5f, 0.5f, 0.5f, 1.0f};
    Rect area{0, 0, 10, 10};
    ProbeMood mood = ProbeMood::Calm;
    // Starts with one element so that a rejected list, which leaves Calm in place, differs from
    // one that was cleared before the bad element was found.
    std::vector<ProbeMood> moods{ProbeMood::Calm};
    std::vector<float> weights{9.0f};
    std::vector<std::string> names;
    // References are written as node paths. This one takes the node itself, while the two below
    // take a component of their own type from the node that the path names.
    Ref<Node> target;
    Ref<LayoutProbe> partner;
    Ref<Sprite> sprite;
    std::vector<ProbeReward> rewards;
    std::string extra;
    int bindCount = 0;

    // What Awake saw.
    int awakeCount = 0;
    // Starts at 0 rather than at the 1.5 default of speed, so a component that was never woken
    // differs from one woken before its fields were bound.
    float awakeSpeed = 0.0f;
    bool awakePartnerAlive = false;
    float awakePartnerSpeed = 0.0f;

protected:
    // Copies the state at the moment of waking instead of checking it here, so that a test can
    // later compare what was visible then with what the finished tree holds.
    void Awake() override {
        ++awakeCount;
        awakeSpeed = speed;
        awakePartnerAlive = partner.IsAlive();
        // -1 marks an empty partner. No test gives a probe that speed, so it cannot be mistaken
        // for a value read from a real partner.
        awakePartnerSpeed = partner ? partner->speed : -1.0f;
    }
};

}  // namespace Quillmoth::Testing

using Quillmoth::Testing::LayoutProbe;
using Quillmoth::Testing::ProbeMood;

// Registered with its qualified name: the registry keeps the bare class name.
QM_REGISTER_COMPONENT(Quillmoth::Testing::LayoutProbe)

namespace {

// Parses without exceptions: the false argument makes bad text come back as a discarded value,
// which fails the test and prints the text. The check does not stop the test, so the discarded
// value is still returned to the caller.
nlohmann::json ParseJson(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << text;
    return j;
}

// A temporary resource folder and a headless engine reading from it.
struct LayoutFixture : ::testing::Test {
    fs::path folder;
    // Declared after folder and reset by hand in TearDown, since the engine reads from that folder
    // for as long as it lives.
    std::unique_ptr<HeadlessEngine> h;

    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer. After the
        // call pattern holds the name of the folder that was really created, and that is what goes
        // into folder.
        std::string pattern = (fs::temp_directory_path() / "qm-layout-test-XXXXXX").string();
        // A failure here ends SetUp before the engine exists, and the test body is then not run.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        EngineConfig config;
        config.resourceFolder = folder.string();
        h = std::make_unique<HeadlessEngine>(config);
    }
    void TearDown() override {
        // The engine goes first, while the files it was configured to read are still there.
        h.reset();
        // With an error code remove_all does not throw, so a failed cleanup does not turn into a
        // test failure.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Takes a template path as Layout does, without the extension, and creates the folders in
    // between. "Test/Item" becomes Test/Item.json below the resource folder.
    void Write(const std::string& path, const std::string& text) {
        const fs::path file = folder / (path + ".json");
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement.
        // Whatever loads the file next sees its full text.
        std::ofstream(file) << text;
    }
    // Goes through the file and the template cache, unlike Probe, which hands over parsed JSON.
    // Because parsed templates are kept by path, a second Build with the same path in one test
    // would get the first text again; use a new path for new text.
    Node* Build(const std::string& path, const std::string& text, Node* parent = nullptr) {
        Write(path, text);
        return Layout::Instantiate(path, parent);
    }
    // One probe on a root node, with `fields` spliced into its JSON object.
    LayoutProbe* Probe(const std::string& fields) {
        // The comma is added only when there are fields, because JSON does not allow one before
        // the closing brace. Each call builds another root, so loops over cases get a fresh probe
        // with its defaults. "Test/Probe" is the layout name the warnings are expected to quote.
        Node* root =
            Layout::Instantiate(ParseJson(R"({"name": "Root", "components": [{"type": "LayoutProbe")" +
                                          (fields.empty() ? "" : ", " + fields) + "}]}"),
                                "Test/Probe", nullptr);
        return root ? root->GetComponent<LayoutProbe>() : nullptr;
    }
};

// ---- tree shape -----------------------------------------------------------------------------------

TEST_F(LayoutFixture, BuildsTheTreeWithNamesTagsActiveFlagsAndTransforms) {
    // A parent made outside the template, to show that the new root is hung below it and that
    // paths given to Find start at the template's root, not at this node.
    Node* top = h->GetScene().CreateNode("UIRoot");
    Node* root = Build("Prefabs/UI/Test/Popup", R"({
        "name": "Popup", "position": [10, 20, 30], "scale": [2, 3], "rotation": 45,
        "children": [
            {"name": "Frame", "tag": "Frame", "rotation": [5, 6, 7],
             "children": [{"name": "Title"}, {"name": "Close", "active": false}]},
            {"name": "Shade", "scale": [1, 1, 4]}
        ]})",
                       top);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Parent(), top);
    EXPECT_EQ(root->Name(), "Popup");
    EXPECT_EQ(root->LocalPosition(), Vec3(10, 20, 30));
    EXPECT_EQ(root->LocalScale(), Vec3(2, 3, 1)) << "a two-number scale keeps z at 1";
    EXPECT_EQ(root->LocalEulerAngles(), Vec3(0, 0, 45)) << "a single number turns about z";
    ASSERT_EQ(root->ChildCount(), 2u);
    EXPECT_EQ(root->Child(0)->Name(), "Frame");
    EXPECT_EQ(root->Child(1)->Name(), "Shade");
    EXPECT_EQ(root->Child(1)->LocalScale(), Vec3(1, 1, 4));
    Node* frame = root->Find("Frame");
    EXPECT_EQ(frame->Tag(), "Frame");
    EXPECT_EQ(frame->LocalEulerAngles(), Vec3(5, 6, 7));
    ASSERT_EQ(frame->ChildCount(), 2u);
    // Title is checked through the whole chain of parents and so also proves that Popup and Frame
    // are active. Close is checked by its own flag, which is what "active" sets.
    EXPECT_TRUE(root->Find("Frame/Title")->ActiveInHierarchy());
    EXPECT_FALSE(root->Find("Frame/Close")->ActiveSelf());
}

TEST_F(LayoutFixture, RootWithoutNameIsNamedAfterTheTemplateAndGoesToTheTopOfTheScene) {
    // Measured instead of assumed, so the test holds whatever the scene contains at the start.
    const size_t before = h->GetScene().TopCount();
    Node* root = Build("Prefabs/UI/Common/UIToast", R"({"children": [{}]})");
    ASSERT_NE(root, nullptr);
    // The fallback name is the last part of the path: "Prefabs/UI/Common/UIToast" gives UIToast.
    // Only the root gets this; a nameless child is called Node.
    EXPECT_EQ(root->Name(), "UIToast");
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(h->GetScene().TopCount(), before + 1);
    EXPECT_EQ(root->Child(0)->Name(), "Node");
}

TEST_F(LayoutFixture, ToolkitComponentsBindTheirFields) {
    // The atlas and the texture are put into the engine's caches under the names that the JSON
    // uses. No such files are written to the folder, so this has to happen before Build binds the
    // names.
    auto atlas = std::make_shared<Atlas>("Atlas/Test", std::make_shared<Texture>(32, 16, "atlas"));
    // The sprite is 8 by 6 inside a 32 by 16 texture. The size check for "pixelPerfect" below
    // depends on these two numbers.
    atlas->Add({"dot", 0, 0, 8, 6});
    h->GetEngine().GetAtlases().Put("Atlas/Test", atlas);
    h->GetEngine().GetTextures().Put("Tex/Back", std::make_shared<Texture>(40, 20, "back"));

    Node* root = Build("Test/Widgets", R"({"name": "Root", "components": [
            {"type": "Camera", "orthographicSize": 0.5, "depth": 2, "viewPosition": [1, 2, 3]},
            {"type": "Panel", "depth": 4, "alpha": 0.5, "clipping": "SoftClip", "clipRegion": [0, 10, 200, 300],
             "softness": [4, 6], "clipOffset": [0, -20]}],
        "children": [
            {"name": "S", "components": [{"type": "Sprite", "atlas": "Atlas/Test", "sprite": "dot", "spriteType": "Filled",
              "fillDirection": "Radial360", "fillAmount": 0.25, "fillInvert": true, "flip": 3, "depth": 7,
              "color": "#FF000080", "pivot": "BottomLeft", "pixelPerfect": true}]},
            {"name": "T", "components": [{"type": "TexturedWidget", "texture": "Tex/Back", "uvRect": [0, 0, 2, 1],
              "size": [100, 30], "color": [1, 1, 1, 0.5], "tint": "#00FF00", "aspect": "HeightFollowsWidth"}]}]})");
    ASSERT_NE(root, nullptr);
    auto* cam = root->GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->OrthographicSize(), 0.5f);
    EXPECT_EQ(cam->Depth(), 2);
    EXPECT_EQ(cam->ViewPosition(), Vec3(1, 2, 3));
    auto* panel = root->GetComponent<Panel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Depth(), 4);
    EXPECT_FLOAT_EQ(panel->Alpha(), 0.5f);
    EXPECT_EQ(panel->Clipping(), ClipMode::SoftClip);
    // The extra parentheses are required: the preprocessor does not treat braces as grouping and
    // would split the macro's arguments at the commas inside them.
    EXPECT_EQ(panel->ClipRegion(), (Rect{0, 10, 200, 300}));
    EXPECT_EQ(panel->ClipSoftness(), Vec2(4, 6));
    EXPECT_EQ(panel->ClipOffset(), Vec2(0, -20));

    auto* s = root->Find("S")->GetComponent<Sprite>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetAtlas(), atlas);
    EXPECT_EQ(s->SpriteName(), "dot");
    EXPECT_EQ(s->Type(), SpriteType::Filled);
    EXPECT_EQ(s->GetFillDirection(), FillDirection::Radial360);
    EXPECT_FLOAT_EQ(s->FillAmount(), 0.25f);
    EXPECT_TRUE(s->FillInvert());
    // The layout wrote the number 3 here, while the other enum fields use names. Both forms are
    // accepted.
    EXPECT_EQ(s->GetFlip(), Flip::Both);
    EXPECT_EQ(s->Depth(), 7);
    // The last two hex digits are alpha: 0x80 is 128.
    EXPECT_EQ(s->GetColor(), Color::FromBytes(255, 0, 0, 128));
    EXPECT_EQ(s->GetPivot(), Pivot::BottomLeft);
    EXPECT_EQ(s->Size(), Vec2(8, 6)) << "pixelPerfect takes the sprite's own size";

    auto* t = root->Find("T")->GetComponent<TexturedWidget>();
    ASSERT_NE(t, nullptr);
    // The name comes from the texture object, which was made as "back", not from the cache key
    // "Tex/Back" that the layout used to find it.
    EXPECT_EQ(t->TextureName(), "back");
    EXPECT_EQ(t->UVRect(), (Rect{0, 0, 2, 1}));
    // "color" sets (1, 1, 1, 0.5), then "tint" replaces the first three with (0, 1, 0) and leaves
    // the 0.5.
    EXPECT_EQ(t->GetColor(), Color(0, 1, 0, 0.5f)) << "tint changes the colour, not the alpha";
    EXPECT_EQ(t->Aspect(), AspectMode::HeightFollowsWidth);
    // The texture is 40 by 20, so a width of 100 gives a height of 100 * 20 / 40 = 50. The written
    // height of 30 is overruled, and the doubled uvRect does not enter into the ratio.
    EXPECT_EQ(t->Size(), Vec2(100, 50)) << "the aspect rule applies to the bound size";
}

// ---- field values -------------------------------------------------------------------------------

TEST_F(LayoutFixture, FieldsAcceptEveryWrittenForm) {
    struct Case {
        const char* fields;
        // Takes the probe by const reference: the checks only read it, after binding and waking
        // are finished.
        std::function<void(const LayoutProbe&)> check;
    };
    // Some forms are easy to break. 5.0 counts as a whole number for an int, nine billion needs
    // the 64-bit field, six hex digits or three numbers make an opaque colour, a list of enum
    // values may mix names and numbers, and an empty list replaces the default instead of being
    // ignored.
    const Case cases[] = {
        {R"("speed": 4)", [](const LayoutProbe& p) { EXPECT_FLOAT_EQ(p.speed, 4.0f); }},
        {R"("ratio": 0.125)", [](const LayoutProbe& p) { EXPECT_DOUBLE_EQ(p.ratio, 0.125); }},
        {R"("count": -12)", [](const LayoutProbe& p) { EXPECT_EQ(p.count, -12); }},
        {R"("count": 5.0)", [](const LayoutProbe& p) { EXPECT_EQ(p.count, 5); }},
        {R"("big": 9000000000)", [](const LayoutProbe& p) { EXPECT_EQ(p.big, 9000000000LL); }},
        {R"("flag": true)", [](const LayoutProbe& p) { EXPECT_TRUE(p.flag); }},
        {R"("title": "Hello")", [](const LayoutProbe& p) { EXPECT_EQ(p.title, "Hello"); }},
        {R"("offset": [-3, 4.5])", [](const LayoutProbe& p) { EXPECT_EQ(p.offset, Vec2(-3, 4.5f)); }},
        {R"("point": [7, 8])", [](const LayoutProbe& p) { EXPECT_EQ(p.point, Vec3(7, 8, 3)); }},
        {R"("point": [7, 8, 9])", [](const LayoutProbe& p) { EXPECT_EQ(p.point, Vec3(7, 8, 9)); }},
        {R"("tint": "#3366cc")",
         [](const LayoutProbe& p) { EXPECT_EQ(p.tint, Color::FromBytes(0x33, 0x66, 0xCC)); }},
        {R"("tint": "#33669900")",
         [](const LayoutProbe& p) { EXPECT_EQ(p.tint, Color::FromBytes(0x33, 0x66, 0x99, 0)); }},
        {R"("tint": [0.1, 0.2, 0.3, 0.4])",
         [](const LayoutProbe& p) { EXPECT_EQ(p.tint, Color(0.1f, 0.2f, 0.3f, 0.4f)); }},
        {R"("tint": [0, 1, 0])", [](const LayoutProbe& p) { EXPECT_EQ(p.tint, Color(0, 1, 0, 1)); }},
        {R"("area": [1, 2, 3, 4])",
         [](const LayoutProbe& p) {
             EXPECT_EQ(p.area, (Rect{1, 2, 3, 4}));
         }},
        {R"("mood": "Eager")", [](const LayoutProbe& p) { EXPECT_EQ(p.mood, ProbeMood::Eager); }},
        {R"("mood": 6)", [](const LayoutProbe& p) { EXPECT_EQ(p.mood, ProbeMood::Sleepy); }},
        {R"("moods": ["Sleepy", 5, "Calm"])",
         [](const LayoutProbe& p) {
             EXPECT_EQ(p.moods,
                       (std::vector<ProbeMood>{ProbeMood::Sleepy, ProbeMood::Eager, ProbeMood::Calm}));
         }},
        {R"("weights": [])", [](const LayoutProbe& p) { EXPECT_TRUE(p.weights.empty()); }},
        {R"("weights": [1, 2.5])",
         [](const LayoutProbe& p) {
             EXPECT_EQ(p.weights, (std::vector<float>{1, 2.5f}));
         }},
        {R"("names": ["a", "b"])",
         [](const LayoutProbe& p) {
             EXPECT_EQ(p.names, (std::vector<std::string>{"a", "b"}));
         }},
        {R"("extra": {"any": [1, 2]})", [](const LayoutProbe& p) { EXPECT_EQ(p.extra, R"({"any":[1,2]})"); }},
        {R"("target": "")", [](const LayoutProbe& p) { EXPECT_EQ(p.target.Get(), p.GetNode()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Created before the probe and anew in each round, so the count below covers this case
        // alone. An accepted form must also be a silent one.
        LogCapture log;
        LayoutProbe* p = Probe(c.fields);
        ASSERT_NE(p, nullptr);
        c.check(*p);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    }
}

TEST_F(LayoutFixture, AbsentFieldsKeepTheirDefaults) {
    LayoutProbe* p = Probe("");
    // With none of the probe's keys present the binding pass still runs once; it merely has
    // nothing to assign.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->bindCount, 1);
    EXPECT_FLOAT_EQ(p->speed, 1.5f);
    EXPECT_EQ(p->count, 3);
    EXPECT_EQ(p->title, "untitled");
    EXPECT_EQ(p->moods, std::vector<ProbeMood>{ProbeMood::Calm});
    EXPECT_FALSE(p->target);
}

TEST_F(LayoutFixture, AWrongTypedFieldKeepsItsDefaultAndNamesFileNodeClassAndField) {
    struct Case {
        const char* fields;
        const char* field;  // the field the warning must name
        std::function<void(const LayoutProbe&)> check;
    };
    // The rejected values lie just outside what a field takes. 3000000000 is above the int maximum
    // of 2147483647, 1e30 is far above the 64-bit range, 2.5 is not whole, and 1 is not a bool. A
    // list or colour with one bad part is refused as a whole: ["Sleepy", 7] leaves {Calm}, not
    // {Sleepy}.
    const Case cases[] = {
        {R"("speed": "fast")", "speed", [](const LayoutProbe& p) { EXPECT_FLOAT_EQ(p.speed, 1.5f); }},
        {R"("count": 2.5)", "count", [](const LayoutProbe& p) { EXPECT_EQ(p.count, 3); }},
        {R"("count": 3000000000)", "count", [](const LayoutProbe& p) { EXPECT_EQ(p.count, 3); }},
        {R"("big": 1e30)", "big", [](const LayoutProbe& p) { EXPECT_EQ(p.big, 7); }},
        {R"("flag": 1)", "flag", [](const LayoutProbe& p) { EXPECT_FALSE(p.flag); }},
        {R"("title": 5)", "title", [](const LayoutProbe& p) { EXPECT_EQ(p.title, "untitled"); }},
        {R"("offset": [1])", "offset", [](const LayoutProbe& p) { EXPECT_EQ(p.offset, Vec2(1, 2)); }},
        {R"("point": [1, 2, 3, 4])", "point",
         [](const LayoutProbe& p) { EXPECT_EQ(p.point, Vec3(1, 2, 3)); }},
        {R"("tint": "#GG0000")", "tint",
         [](const LayoutProbe& p) { EXPECT_EQ(p.tint, Color(0.5f, 0.5f, 0.5f, 1)); }},
        {R"("tint": "red")", "tint",
         [](const LayoutProbe& p) { EXPECT_EQ(p.tint, Color(0.5f, 0.5f, 0.5f, 1)); }},
        {R"("tint": [1, "x", 0])", "tint",
         [](const LayoutProbe& p) { EXPECT_EQ(p.tint, Color(0.5f, 0.5f, 0.5f, 1)); }},
        {R"("area": [1, 2, 3])", "area",
         [](const LayoutProbe& p) {
             EXPECT_EQ(p.area, (Rect{0, 0, 10, 10}));
         }},
        {R"("mood": "Angry")", "mood", [](const LayoutProbe& p) { EXPECT_EQ(p.mood, ProbeMood::Calm); }},
        {R"("mood": 3)", "mood", [](const LayoutProbe& p) { EXPECT_EQ(p.mood, ProbeMood::Calm); }},
        {R"("moods": ["Sleepy", 7])", "moods[1]",
         [](const LayoutProbe& p) { EXPECT_EQ(p.moods, std::vector<ProbeMood>{ProbeMood::Calm}); }},
        {R"("weights": 4)", "weights",
         [](const LayoutProbe& p) { EXPECT_EQ(p.weights, std::vector<float>{9}); }},
        {R"("target": 12)", "target", [](const LayoutProbe& p) { EXPECT_FALSE(p.target); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        LogCapture log;
        // A good field is added to every bad one. It proves that a rejected value does not end the
        // binding of the component.
        LayoutProbe* p = Probe(std::string(c.fields) + R"(, "ratio": 2)");
        ASSERT_NE(p, nullptr);
        c.check(*p);
        EXPECT_DOUBLE_EQ(p->ratio, 2.0) << "the other fields are still bound";
        // Has to be an ASSERT, because the next line takes the first captured entry and would read
        // past the end of an empty list.
        ASSERT_EQ(log.Count(LogLevel::Warning), 1);
        const std::string& text = log.m_Lines[0].second;
        EXPECT_NE(text.find("\"Test/Probe\""), std::string::npos) << text;
        EXPECT_NE(text.find("node \"Root\""), std::string::npos) << text;
        // The colon after the field name makes the match exact at that end. For a list the name
        // includes the index of the bad element, as in "LayoutProbe.moods[1]:".
        EXPECT_NE(text.find(std::string("LayoutProbe.") + c.field + ":"), std::string::npos) << text;
    }
}

TEST_F(LayoutFixture, AWrongTypedNodeFieldKeepsItsDefaultAndNamesTheNode) {
    LogCapture log;
    Node* root = Build("Test/BadNode", R"({"name": "Root", "children": [
        {"name": "Child", "position": "up", "active": "no", "scale": [2, 2]}]})");
    ASSERT_NE(root, nullptr);
    Node* child = root->Find("Child");
    ASSERT_NE(child, nullptr);
    // The refused position leaves the node at its initial place, and the refused "active" leaves
    // it active. The scale written after both of them is still applied.
    EXPECT_EQ(child->LocalPosition(), Vec3());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_EQ(child->LocalScale(), Vec3(2, 2, 1));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    // Warnings about a node's own keys give the path from the template's root, Root/Child, where
    // Find would take only Child.
    EXPECT_TRUE(log.Contains("layout \"Test/BadNode\", node \"Root/Child\", field \"position\""));
    EXPECT_TRUE(log.Contains("layout \"Test/BadNode\", node \"Root/Child\", field \"active\""));
}

// ---- records ------------------------------------------------------------------------------------

TEST_F(LayoutFixture, RecordListsAreReadElementByElement) {
    LogCapture log;
    // Four elements are written: two good ones, a number, and an object with one bad field. The
    // number disappears from the result, while the last one stays with its default count of 1.
    LayoutProbe* p = Probe(R"("rewards": [{"item": "gem", "count": 5}, {"item": "key"}, 17,
                                          {"item": "ticket", "count": "two"}])");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->rewards.size(), 3u) << "the element that is not an object is skipped";
    EXPECT_EQ(p->rewards[0].item, "gem");
    EXPECT_EQ(p->rewards[0].count, 5);
    EXPECT_EQ(p->rewards[1].item, "key");
    EXPECT_EQ(p->rewards[1].count, 1) << "an absent record field keeps the record's default";
    EXPECT_EQ(p->rewards[2].item, "ticket");
    EXPECT_EQ(p->rewards[2].count, 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("LayoutProbe.rewards[2]: is not an object"));
    // The index counts positions in the JSON, not in the resulting list. The ticket is element 3
    // of the file although it ended up as rewards[2], because the 17 before it was skipped.
    EXPECT_TRUE(log.Contains("LayoutProbe.rewards[3].count: expected a whole number"));
}

TEST_F(LayoutFixture, RecordsThatAreNotAListKeepTheOldList) {
    LogCapture log;
    LayoutProbe* p = Probe(R"("rewards": {"item": "gem"})");
    ASSERT_NE(p, nullptr);
    // The list is replaced only when the value is a list, so a single object is not taken as a
    // list of one.
    EXPECT_TRUE(p->rewards.empty());
    EXPECT_TRUE(log.Contains("LayoutProbe.rewards: expected a list of objects, found object"));
}

// ---- references ---------------------------------------------------------------------------------

TEST_F(LayoutFixture, ReferencesToLaterNodesResolve) {
    // A is built before B and names nodes that do not exist at that point, so references cannot be
    // looked up during the first walk over the tree. Paths start at the root of the layout and
    // leave out its name.
    Node* root = Build("Test/Refs", R"({"name": "Root", "children": [
        {"name": "A", "components": [{"type": "LayoutProbe", "target": "B/Inner", "partner": "B", "sprite": "B/Inner"}]},
        {"name": "B", "components": [{"type": "LayoutProbe", "speed": 9}],
         "children": [{"name": "Inner", "components": [{"type": "Sprite"}]}]}]})");
    ASSERT_NE(root, nullptr);
    auto* a = root->Find("A")->GetComponent<LayoutProbe>();
    auto* b = root->Find("B")->GetComponent<LayoutProbe>();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->target.Get(), root->Find("B/Inner"));
    // The same kind of path gives a different result by field type: "B" here means the LayoutProbe
    // on that node, not the node.
    EXPECT_EQ(a->partner.Get(), b);
    EXPECT_EQ(a->sprite.Get(), root->Find("B/Inner")->GetComponent<Sprite>());
}

TEST_F(LayoutFixture, ReferencesResolveWithinTheirOwnInstance) {
    const std::string text = R"({"name": "Item", "components": [{"type": "LayoutProbe", "partner": "Child"}],
                                 "children": [{"name": "Child", "components": [{"type": "LayoutProbe"}]}]})";
    Write("Test/Item", text);
    // Two instances with the same names stand side by side in the scene. A lookup that searched
    // the scene instead of the instance would give both roots the same Child.
    Node* first = Layout::Instantiate("Test/Item");
    Node* second = Layout::Instantiate("Test/Item");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->GetComponent<LayoutProbe>()->partner.Get(),
              second->Find("Child")->GetComponent<LayoutProbe>());
    EXPECT_EQ(first->GetComponent<LayoutProbe>()->partner.Get(),
              first->Find("Child")->GetComponent<LayoutProbe>());
}

TEST_F(LayoutFixture, AMissingReferenceStaysEmptyWithAWarning) {
    struct Case {
        const char* fields;
        const char* expected;  // part of the warning
    };
    // Two different failures are covered: the path leads to no node, or the node is there but has
    // no component of the type that the field needs. Each has its own wording.
    const Case cases[] = {
        {R"("target": "Panel/Nope")", "LayoutProbe.target: no node \"Panel/Nope\" in this layout"},
        {R"("partner": "Panel")", "LayoutProbe.partner: the node \"Panel\" has no component of the type"},
        {R"("sprite": "Missing")", "LayoutProbe.sprite: no node \"Missing\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        LogCapture log;
        Node* root =
            Layout::Instantiate(ParseJson(std::string(R"({"name": "Root", "children": [{"name": "Panel"}],
                                                  "components": [{"type": "LayoutProbe", )") +
                                          c.fields + "}]}"),
                                "Test/Missing", nullptr);
        ASSERT_NE(root, nullptr);
        auto* p = root->GetComponent<LayoutProbe>();
        // All three references are checked in each case, since the two that are not written must
        // be empty as well.
        EXPECT_FALSE(p->target);
        EXPECT_FALSE(p->partner);
        EXPECT_FALSE(p->sprite);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        // The message looks at the first line only if there is one, so that a failure with no log
        // output is reported instead of reading out of range.
        EXPECT_TRUE(log.Contains(c.expected)) << (log.m_Lines.empty() ? "" : log.m_Lines[0].second);
        EXPECT_TRUE(log.Contains("layout \"Test/Missing\", node \"Root\""));
    }
}

// ---- hooks --------------------------------------------------------------------------------------

TEST_F(LayoutFixture, AwakeSeesBoundFieldsAndTheComponentsItRefersTo) {
    // First and Second refer to each other, so no order of finishing one node and then the next
    // could satisfy both. Every component has to be built, bound and linked before the first
    // Awake. Otherwise First would see no partner, or one that still has the default speed of 1.5
    // instead of 8.
    Node* root = Build("Test/Hooks", R"({"name": "Root", "children": [
        {"name": "First", "components": [{"type": "LayoutProbe", "speed": 2, "partner": "Second"}]},
        {"name": "Second", "components": [{"type": "LayoutProbe", "speed": 8, "partner": "First"}]},
        {"name": "Off", "active": false, "components": [{"type": "LayoutProbe"}]}]})");
    ASSERT_NE(root, nullptr);
    auto* first = root->Find("First")->GetComponent<LayoutProbe>();
    auto* second = root->Find("Second")->GetComponent<LayoutProbe>();
    auto* off = root->Find("Off")->GetComponent<LayoutProbe>();
    EXPECT_EQ(first->awakeCount, 1) << "Awake ran before Instantiate returned";
    EXPECT_FLOAT_EQ(first->awakeSpeed, 2.0f);
    EXPECT_TRUE(first->awakePartnerAlive);
    EXPECT_FLOAT_EQ(first->awakePartnerSpeed, 8.0f) << "the later node's fields were bound too";
    EXPECT_EQ(second->awakeCount, 1);
    EXPECT_FLOAT_EQ(second->awakePartnerSpeed, 2.0f);
    EXPECT_EQ(off->awakeCount, 0) << "a component on an inactive node is not woken";
    // The partner was linked after Second existed, and still without a second binding pass.
    EXPECT_EQ(first->bindCount, 1);
}

TEST_F(LayoutFixture, EnabledFalseBuildsADisabledComponent) {
    // "enabled" is not among the fields that the probe binds; it is handled for components in
    // general.
    LayoutProbe* p = Probe(R"("enabled": false)");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->Enabled());
    EXPECT_FALSE(p->IsActiveAndEnabled());
    EXPECT_EQ(p->awakeCount, 1) << "Awake follows the node, not the enabled flag";
}

// ---- bad templates ------------------------------------------------------------------------------

TEST_F(LayoutFixture, AMissingTemplateGivesNoneAndAWarningNamingThePath) {
    LogCapture log;
    // Compared again after the failed call, to show that no half-made root stays in the scene.
    const size_t before = h->GetScene().TopCount();
    EXPECT_EQ(Layout::Instantiate("Prefabs/UI/Nowhere/UIGhost"), nullptr);
    EXPECT_EQ(h->GetScene().TopCount(), before);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("\"Prefabs/UI/Nowhere/UIGhost\" is missing"));
}

TEST_F(LayoutFixture, ATemplateThatIsNotANodeObjectGivesNone) {
    struct Case {
        const char* path;
        const char* text;
        const char* expected;
    };
    // The first is cut off in the middle and the last is valid JSON of the wrong kind. They are
    // told apart in the warning, which for the list also says what was found.
    const Case cases[] = {
        {"Test/Cut", R"({"name": "Broken", "children": [)", "\"Test/Cut\" is not valid JSON"},
        {"Test/Empty", "", "\"Test/Empty\" is not valid JSON"},
        {"Test/List", R"([{"name": "A"}])", "\"Test/List\" must be one node object, found array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        const size_t before = h->GetScene().TopCount();
        // Each case has its own path, so none can be answered with a template remembered from an
        // earlier round.
        EXPECT_EQ(Build(c.path, c.text), nullptr);
        EXPECT_EQ(h->GetScene().TopCount(), before);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(c.expected));
    }
}

TEST_F(LayoutFixture, AnUnknownComponentTypeIsSkippedAndTheRestIsBuilt) {
    LogCapture log;
    Node* root = Build("Test/Unknown", R"({"name": "Root", "children": [
        {"name": "Child", "components": [{"type": "Mystery", "x": 1}, {"type": "LayoutProbe", "count": 4}, {"count": 1}],
         "children": [{"name": "Grand"}]}]})");
    ASSERT_NE(root, nullptr);
    Node* child = root->Find("Child");
    ASSERT_NE(child, nullptr);
    // Of three entries only the middle one can be built. The first has an unknown type and the
    // third has none, and neither stops the entries after it or the children of the node.
    ASSERT_EQ(child->ComponentCount(), 1u);
    EXPECT_EQ(child->GetComponent<LayoutProbe>()->count, 4);
    EXPECT_NE(root->Find("Child/Grand"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    // The index is the position in the "components" list of the file, so the entry without a type
    // is reported as 2 although only one component was created.
    EXPECT_TRUE(
        log.Contains("layout \"Test/Unknown\", node \"Root/Child\", field \"components[0]\": unknown "
                     "component type \"Mystery\""));
    EXPECT_TRUE(log.Contains("components[2]\": a component must be an object with a \"type\""));
}

// ---- the cache and shared templates -------------------------------------------------------------

TEST_F(LayoutFixture, ATemplateIsReadOnceAndThenServedFromTheCache) {
    Write("Test/Cached", R"({"name": "Cached"})");
    ASSERT_NE(Layout::Instantiate("Test/Cached"), nullptr);
    // With the file deleted and the raw bytes dropped on the next line, the parsed template is the
    // only source left for the second Instantiate.
    fs::remove(folder / "Test/Cached.json");
    h->GetEngine().GetResources().UnloadUnused();  // the bytes are gone from the resource cache too
    ASSERT_NE(Layout::Instantiate("Test/Cached"), nullptr) << "the parsed template was kept";
    // Compares the pointers: both calls must hand out the same shared object, not two equal ones.
    EXPECT_EQ(Layout::LoadTemplate("Test/Cached"), Layout::LoadTemplate("Test/Cached"));

    // The cache belongs to the loader of the current engine. Emptying it forces a new read, and as
    // the file is gone by now, that read has to fail.
    LayoutLoader::Current()->ClearCache();
    LogCapture log;
    EXPECT_EQ(Layout::Instantiate("Test/Cached"), nullptr) << "after clearing, the file is read again";
    EXPECT_TRUE(log.Contains("\"Test/Cached\" is missing"));
}

TEST_F(LayoutFixture, AnEngineAtTheAddressOfADestroyedOneGetsAFreshCache) {
    // Two engines, one after the other, in the same memory: the second must not see the first's
    // parsed templates, though it has the same address.
    const fs::path second = folder / "second";
    Write("Test/Shared", R"({"name": "FromFirst"})");
    Write("second/Test/Shared", R"({"name": "FromSecond"})");
    // Raw memory in which both engines are built in turn. It must have the alignment of Engine for
    // the placement new below to be valid.
    alignas(Engine) std::byte storage[sizeof(Engine)];
    // Builds an engine in the storage without allocating. The caller therefore ends it with an
    // explicit destructor call and must not delete it, and must do so before calling make again.
    // The preferences file is also kept in the temporary folder.
    const auto make = [&](const fs::path& resources) {
        EngineConfig config;
        config.resourceFolder = resources.string();
        config.preferencesFile = (folder / "prefs.json").string();
        return new (storage) Engine(std::make_unique<HeadlessDevice>(), config);
    };
    Engine* first = make(folder);
    Node* a = Layout::Instantiate("Test/Shared");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Name(), "FromFirst");
    // Ends the first engine but leaves its memory in place for the next one. Its node a was
    // checked before this and is not used afterwards.
    first->~Engine();
    Engine* reused = make(second);
    // Checks the premise of the test: a cache keyed by address alone would now take the second
    // engine for the first and answer with FromFirst.
    ASSERT_EQ(static_cast<void*>(reused), static_cast<void*>(first));
    Node* b = Layout::Instantiate("Test/Shared");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Name(), "FromSecond");
    reused->~Engine();
    // Both engines were current while they lived. Once they are destroyed, the fixture's engine
    // must be current again, as TearDown and later code expect.
    EXPECT_EQ(Engine::Current(), &h->GetEngine());
}

TEST_F(LayoutFixture, ASharedTemplateBuildsIndependentCopies) {
    Write("Prefabs/Test/Row", R"({"name": "Row", "components": [{"type": "LayoutProbe", "count": 2}]})");
    // Holding the template lets a caller build many copies without looking up the path each time,
    // as a list does with its rows.
    LayoutTemplatePtr row = Layout::LoadTemplate("Prefabs/Test/Row");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Path(), "Prefabs/Test/Row");
    Node* list = h->GetScene().CreateNode("List");
    Node* a = Layout::Instantiate(*row, list);
    Node* b = Layout::Instantiate(*row, list);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(list->ChildCount(), 2u);
    // Changes one copy after both were built. If they shared bound state, the other would show 10
    // instead of the 2 from the template.
    a->GetComponent<LayoutProbe>()->count = 10;
    EXPECT_EQ(b->GetComponent<LayoutProbe>()->count, 2);
}

TEST_F(LayoutFixture, AParsedLayoutIsNamedByTheGivenName) {
    // No file is involved here. The second argument serves as the path, so the root is again named
    // after its last part.
    Node* n = Layout::Instantiate(ParseJson(R"({"children": [{"name": "X"}]})"), "Scenes/Intro");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Name(), "Intro");
    EXPECT_NE(n->Find("X"), nullptr);
}

// ---- registry and writers' checks ---------------------------------------------------------------

TEST(ComponentRegistryTest, RegistersOnceAndCreatesByName) {
    // This test has no fixture and so makes no engine itself. The toolkit classes are registered
    // by this call, and LayoutProbe by the macro near the top of the file.
    RegisterToolkitComponents();
    ComponentRegistry& r = ComponentRegistry::Instance();
    for (const char* name : {"Widget", "Panel", "Camera", "Sprite", "TexturedWidget", "LayoutProbe"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(r.Has(name));
        // The component belongs to the caller and is never attached to a node here, so creating
        // and destroying one must work without a scene.
        std::unique_ptr<Component> c = r.Create(name);
        ASSERT_NE(c, nullptr);
        // Ties the registered name to what the class says about itself. The name in a layout's
        // "type" and the name in the warnings are then the same.
        EXPECT_STREQ(c->ClassName(), name);
    }
    EXPECT_EQ(r.Create("NoSuchClass"), nullptr);
    // Everything up to the last "::" is cut off. This is why a layout can say LayoutProbe although
    // the macro was given the qualified name.
    EXPECT_EQ(ComponentRegistry::BareName("Quillmoth::Testing::LayoutProbe"), "LayoutProbe");
    EXPECT_EQ(ComponentRegistry::BareName("UIToast"), "UIToast");

    LogCapture log;
    // A second class under a taken name is refused with false and a warning, and Create goes on
    // making the first one.
    EXPECT_FALSE(r.Register<Panel>("LayoutProbe")) << "a taken name keeps its first class";
    EXPECT_STREQ(r.Create("LayoutProbe")->ClassName(), "LayoutProbe");
    EXPECT_TRUE(log.Contains("\"LayoutProbe\" is registered already"));
}

TEST_F(LayoutFixture, UnknownKeysWarnOnlyWhenAskedTo) {
    const std::string text = R"({"name": "Root", "colour": "red",
                                 "components": [{"type": "LayoutProbe", "sped": 3, "speed": 2}]})";
    {
        // The inner block ends this capture before the next one begins, so the counts of the two
        // runs stay apart.
        LogCapture log;
        ASSERT_NE(Build("Test/Typos", text), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    }
    // This is a static switch and not part of the fixture, so it outlives the test. It is turned
    // off again right after the one call that needs it and before the next ASSERT, which could
    // leave the function early and keep it on for later tests.
    LayoutLoader::SetReportUnknownFields(true);
    LogCapture log;
    // Uses the template parsed in the block above, so the report is made while building and not
    // only when a file is first read.
    Node* root = Layout::Instantiate("Test/Typos");
    LayoutLoader::SetReportUnknownFields(false);
    ASSERT_NE(root, nullptr);
    // One for the misspelt key of the node and one for that of the component. The known keys
    // beside them, "type" among them, cause none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("node \"Root\", field \"colour\": no such field"));
    EXPECT_TRUE(log.Contains("LayoutProbe.sped: no such field"));
}

// ---- the other toolkit classes ------------------------------------------------------------------

TEST_F(LayoutFixture, LabelsTouchAreasButtonsAndScrollViewsBindTheirFields) {
    // The components of a node are bound in the order written, and the Ok node relies on it: the
    // Sprite gives the size that the TouchArea fits itself to. "List/Items" is written from the
    // layout's root although the ScrollView sits on List itself.
    Node* root = Build("Test/Controls", R"({"name": "Root", "children": [
        {"name": "Title", "components": [{"type": "Label", "text": "Hello", "fontSize": 31, "alignment": "Right",
          "overflow": "ClampContent", "maxLines": 2, "spacing": [1, 3], "markup": false, "effect": "Outline",
          "effectColor": "#102030", "effectDistance": [2, 2], "size": [300, 80], "depth": 5}]},
        {"name": "Ok", "components": [
          {"type": "Sprite", "size": [120, 40], "pivot": "Left"},
          {"type": "TouchArea", "fitToWidget": true, "depth": 9},
          {"type": "Button", "target": "Title", "pressedColor": "#FF0000", "pressOffset": [0, -4, 0]}]},
        {"name": "List", "components": [{"type": "ScrollView", "movement": "Horizontal", "content": "List/Items",
          "damping": 4}], "children": [{"name": "Items"}]}]})");
    ASSERT_NE(root, nullptr);
    auto* label = root->Find("Title")->GetComponent<Label>();
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->ClassName(), "Label");
    EXPECT_EQ(label->Text(), "Hello");
    EXPECT_EQ(label->FontSize(), 31);
    EXPECT_EQ(label->Alignment(), TextAlignment::Right);
    EXPECT_EQ(label->Overflow(), TextOverflow::ClampContent);
    EXPECT_EQ(label->MaxLineCount(), 2);
    EXPECT_EQ(label->Spacing(), Vec2(1, 3));
    EXPECT_FALSE(label->SupportMarkup());
    EXPECT_EQ(label->Effect(), TextEffect::Outline);
    EXPECT_EQ(label->EffectColor(), Color::FromBytes(0x10, 0x20, 0x30));
    EXPECT_EQ(label->Depth(), 5) << "the widget fields of a label are bound too";

    auto* area = root->Find("Ok")->GetComponent<TouchArea>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Size(), Vec2(120, 40)) << "fitted to the sprite bound before it";
    // The sprite is 120 wide and starts at the node, so its middle lies 120 / 2 = 60 to the right.
    // Vertically a left pivot is centred already, hence 0.
    EXPECT_EQ(area->Center(), Vec2(60, 0)) << "a left pivot puts the centre to the right of the node";
    EXPECT_EQ(area->DepthOverride(), std::optional<int>(9));
    auto* button = root->Find("Ok")->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    // "Title" names a node, and the button gets the label on it as its target.
    EXPECT_EQ(button->Target(), label);
    EXPECT_EQ(button->GetStateColor(Button::State::Pressed), Color(1, 0, 0, 1));
    EXPECT_EQ(button->PressOffset(), Vec3(0, -4, 0));

    auto* scroll = root->Find("List")->GetComponent<ScrollView>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->Movement(), ScrollMovement::Horizontal);
    EXPECT_EQ(scroll->Content(), root->Find("List/Items"));
}

TEST_F(LayoutFixture, AnimationClipsAreBuiltFromTheLayout) {
    // Curves come in two forms: a plain list of [time, value] pairs, or an object with "keys" and
    // a "linear" flag. The events are deliberately written out of order, the one at 0.5 before the
    // one at 0.1.
    Node* root = Build("Test/Anim", R"({"name": "Root", "components": [{"type": "Animation",
        "defaultClip": "Open", "playAutomatically": true, "speed": 2,
        "clips": [
          {"name": "Open", "length": 0.5, "wrap": "Loop",
           "tracks": [{"path": "Panel", "property": "ScaleX", "curve": [[0, 0.5], [0.5, 1]]},
                      {"path": "", "property": "Alpha", "curve": {"keys": [[0, 0], [0.25, 1], [0.5, 0]], "linear": true}}],
           "spriteTracks": [{"path": "Panel", "keys": [{"time": 0, "frame": "a"}, {"time": 0.25, "frame": "b"}]}],
           "events": [{"time": 0.5, "name": "Opened"}, {"time": 0.1, "name": "Sparkle"}]},
          {"name": "Close", "length": 1}]}],
        "children": [{"name": "Panel"}]})");
    ASSERT_NE(root, nullptr);
    auto* anim = root->GetComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->ClipCount(), 2u);
    EXPECT_FLOAT_EQ(anim->Speed(), 2.0f);
    const AnimationClip* open = anim->GetClip("Open");
    ASSERT_NE(open, nullptr);
    EXPECT_FLOAT_EQ(open->Length(), 0.5f);
    EXPECT_EQ(open->Wrap(), ClipWrap::Loop);
    ASSERT_EQ(open->Tracks().size(), 2u);
    EXPECT_EQ(open->Tracks()[0].path, "Panel");
    EXPECT_EQ(open->Tracks()[0].property, AnimProperty::ScaleX);
    EXPECT_FLOAT_EQ(open->Tracks()[0].curve.Evaluate(0.5f), 1.0f);
    // 0.125 is halfway between the keys at 0 and 0.25, whose values are 0 and 1, so a straight
    // line gives 0.5.
    EXPECT_FLOAT_EQ(open->Tracks()[1].curve.Evaluate(0.125f), 0.5f) << "a linear curve runs straight";
    ASSERT_EQ(open->SpriteTracks().size(), 1u);
    EXPECT_EQ(open->SpriteTracks()[0].keys.size(), 2u);
    ASSERT_EQ(open->Events().size(), 2u);
    EXPECT_EQ(open->Events()[0].name, "Sparkle") << "events are kept in time order";
    EXPECT_TRUE(anim->IsPlaying("Open")) << "played automatically when it was enabled";
    // The ScaleX curve starts with [0, 0.5]. The panel has no scale of its own in the layout, so
    // the 0.5 can only come from the clip.
    EXPECT_FLOAT_EQ(root->Find("Panel")->LocalScale().x, 0.5f) << "the clip's start was sampled";
}

TEST_F(LayoutFixture, TweensCanStartPlayingFromTheLayout) {
    // Two tweens share a node, and only the first has "play". Starting must wait until its other
    // fields are bound, or it would apply a start value other than the written one.
    Node* root = Build("Test/Tween", R"({"name": "Root", "components": [
        {"type": "TweenScale", "from": [0.5, 0.5, 1], "to": [1, 1, 1], "duration": 0.25, "style": "PingPong",
         "curve": "EaseInOut", "play": "Forward"},
        {"type": "TweenAlpha", "from": 0, "to": 1, "delay": 0.5}]})");
    ASSERT_NE(root, nullptr);
    auto* scale = root->GetComponent<TweenScale>();
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->To(), Vec3(1, 1, 1));
    EXPECT_FLOAT_EQ(scale->Duration(), 0.25f);
    EXPECT_EQ(scale->Style(), TweenStyle::PingPong);
    // The curve was given by the name EaseInOut. Without a usable curve this pointer stays null,
    // as the next test shows.
    ASSERT_NE(scale->GetCurve(), nullptr);
    EXPECT_TRUE(scale->IsPlaying());
    EXPECT_EQ(root->LocalScale(), Vec3(0.5f, 0.5f, 1)) << "playing applies the start value at once";
    auto* alpha = root->GetComponent<TweenAlpha>();
    ASSERT_NE(alpha, nullptr);
    EXPECT_FLOAT_EQ(alpha->Delay(), 0.5f);
    EXPECT_FALSE(alpha->IsPlaying()) << "without \"play\" a tween waits to be played";
}

TEST_F(LayoutFixture, BadCurvesAndColourListsKeepTheirDefaults) {
    struct Case {
        const char* component;
        const char* expected;
    };
    // These are an unknown curve name, a key with a time but no value, a "linear" that is not a
    // bool, and a colour list that is one short. Even if only one part is bad, the whole value is
    // refused.
    const Case cases[] = {
        {R"({"type": "TweenScale", "curve": "Bouncy"})", "TweenScale.curve: expected a curve"},
        {R"({"type": "TweenScale", "curve": [[0, 1], [1]]})", "TweenScale.curve: expected a curve"},
        {R"({"type": "TweenScale", "curve": {"keys": [[0, 1]], "linear": "yes"}})",
         "TweenScale.curve: expected"},
        {R"({"type": "ParticleEmitter", "colorOverLife": ["#FFFFFF"]})",
         "ParticleEmitter.colorOverLife: expected two or three colours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        LogCapture log;
        Node* root = Layout::Instantiate(
            ParseJson(std::string(R"({"name": "Root", "components": [)") + c.component + "]}"),
            "Test/Curves");
        ASSERT_NE(root, nullptr);
        // The particle case has no TweenScale, so the curve is checked only where there is one.
        // The warning below is checked in all cases.
        if (auto* t = root->GetComponent<TweenScale>()) {
            EXPECT_EQ(t->GetCurve(), nullptr);
        }
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(c.expected));
    }
}

}  // namespace
