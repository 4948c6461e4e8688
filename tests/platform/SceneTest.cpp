#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/headless/HeadlessEngine.h"

using namespace Quillmoth;
using Testing::Recorder;

namespace {

std::vector<std::string> Only(const std::vector<std::string>& j, const std::string& hook) {
    std::vector<std::string> out;
    for (auto& e : j) {
        const std::string tail = "." + hook;
        if (e.size() >= tail.size() && e.compare(e.size() - tail.size(), tail.size(), tail) == 0)
            out.push_back(e);
    }
    return out;
}

TEST(Scene, LifeCycleHooksRunInOrderAcrossFrames) {
    std::vector<std::string> j;  // before the engine: hooks write to it while it shuts down
    HeadlessEngine h;
    Node* n = h.GetScene().CreateNode("a");
    n->AddComponent<Recorder>(&j, "a");
    EXPECT_EQ(j, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    h.Step();
    h.Step();
    EXPECT_EQ(j, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate",
                                           "a.Update", "a.LateUpdate"}));
    j.clear();
    n->Destroy();
    EXPECT_TRUE(j.empty()) << "destruction is deferred to the end of the frame";
    h.Step();
    EXPECT_EQ(j, (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST(Scene, FrameStepFollowsTheOrderComponentsBecameActive) {
    std::vector<std::string> j;  // before the engine: hooks write to it while it shuts down
    HeadlessEngine h;
    Node* a = h.GetScene().CreateNode("a");
    Node* b = h.GetScene().CreateNode("b");
    a->AddComponent<Recorder>(&j, "a");
    b->AddComponent<Recorder>(&j, "b");
    h.Step();
    a->SetActive(false);
    a->SetActive(true);  // a became active again after b: it now steps after b
    j.clear();
    h.Step();
    EXPECT_EQ(Only(j, "Update"), (std::vector<std::string>{"b.Update", "a.Update"}));
}

// A component that adds another component and disables a third from its own frame step.
class Mutator : public Component {
public:
    std::vector<std::string>* m_Journal = nullptr;
    Ref<Component> m_ToDisable;
    bool m_Done = false;

protected:
    void Update() override {
        if (m_Done) return;
        m_Done = true;
        GetNode()->GetScene().CreateNode("late")->AddComponent<Recorder>(m_Journal, "late");
        if (m_ToDisable) m_ToDisable->SetEnabled(false);
    }
};

TEST(Scene, ChangesDuringTheFrameStepAreSafe) {
    std::vector<std::string> j;  // before the engine: hooks write to it while it shuts down
    HeadlessEngine h;
    Node* n = h.GetScene().CreateNode("m");
    auto* m = n->AddComponent<Mutator>();
    auto* victim = h.GetScene().CreateNode("v")->AddComponent<Recorder>(&j, "v");
    m->m_Journal = &j;
    m->m_ToDisable = victim;
    h.Step();
    // The victim was disabled before its turn: no Update. The new component waits for the next frame.
    EXPECT_EQ(Only(j, "Update"), std::vector<std::string>{});
    h.Step();
    EXPECT_EQ(Only(j, "Update"), (std::vector<std::string>{"late.Update"}));
}

TEST(Scene, ActivationInHierarchy) {
    std::vector<std::string> j;  // before the engine: hooks write to it while it shuts down
    HeadlessEngine h;
    Node* parent = h.GetScene().CreateNode("p");
    Node* child = parent->CreateChild("c");
    child->AddComponent<Recorder>(&j, "c");
    parent->SetActive(false);
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_EQ(j.back(), "c.OnDisable");
    child->SetActive(false);
    parent->SetActive(true);
    EXPECT_FALSE(child->ActiveInHierarchy()) << "own flag still off";
    child->SetActive(true);
    EXPECT_TRUE(child->ActiveInHierarchy());
    EXPECT_EQ(j.back(), "c.OnEnable");

    // A component added under an inactive parent is not awake until the parent becomes active.
    j.clear();
    parent->SetActive(false);
    child->CreateChild("g")->AddComponent<Recorder>(&j, "g");
    EXPECT_EQ(j, (std::vector<std::string>{"c.OnDisable"}));
    parent->SetActive(true);
    EXPECT_EQ(j, (std::vector<std::string>{"c.OnDisable", "c.OnEnable", "g.Awake", "g.OnEnable"}));
}

TEST(Scene, WeakHandlesReadEmptyOnceTheObjectIsGone) {
    std::vector<std::string> j;  // before the engine: hooks write to it while it shuts down
    HeadlessEngine h;
    Node* n = h.GetScene().CreateNode("n");
    Node* child = n->CreateChild("child");
    Ref<Node> node(n);
    Ref<Node> childRef(child);
    Ref<Recorder> comp(child->AddComponent<Recorder>(&j, "r"));
    Ref<Component> asBase = comp;
    n->Destroy();
    EXPECT_TRUE(node) << "still there until the end of the frame";
    EXPECT_TRUE(n->IsDestroying());
    h.Step();
    EXPECT_FALSE(node);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(comp);
    EXPECT_FALSE(asBase);
    EXPECT_EQ(comp.Get(), nullptr);
}

TEST(Scene, DestroyImmediateAndDestroyTwice) {
    std::vector<std::string> j;  // before the engine: hooks write to it while it shuts down
    HeadlessEngine h;
    Node* n = h.GetScene().CreateNode("n");
    n->AddComponent<Recorder>(&j, "r");
    Ref<Node> ref(n);
    n->Destroy();
    n->Destroy();  // queued twice, destroyed once
    h.GetScene().DestroyImmediate(n);
    EXPECT_FALSE(ref);
    h.Step();
    EXPECT_EQ(Only(j, "OnDestroy").size(), 1u);
}

TEST(Scene, DestroyingAComponentAloneKeepsItsNode) {
    std::vector<std::string> j;  // before the engine: hooks write to it while it shuts down
    HeadlessEngine h;
    Node* n = h.GetScene().CreateNode("n");
    auto* r = n->AddComponent<Recorder>(&j, "r");
    r->Destroy();
    EXPECT_EQ(n->GetComponent<Recorder>(), nullptr) << "a component being destroyed is not found";
    h.Step();
    EXPECT_EQ(n->ComponentCount(), 0u);
    EXPECT_EQ(Only(j, "Update").size(), 0u);
}

TEST(Scene, FindByTagAndComponentOfAClass) {
    std::vector<std::string> j;  // before the engine: hooks write to it while it shuts down
    HeadlessEngine h;
    Scene& s = h.GetScene();
    Node* root = s.CreateNode("UIRoot");
    root->SetTag("UIRoot");
    Node* hidden = root->CreateChild("hidden");
    hidden->SetTag("MainCamera");
    hidden->AddComponent<Recorder>(&j, "h");
    hidden->SetActive(false);
    EXPECT_EQ(s.FindWithTag("UIRoot"), root);
    EXPECT_EQ(s.FindWithTag("MainCamera"), nullptr) << "inactive objects are not found by tag";
    EXPECT_EQ(s.FindComponent<Recorder>(), nullptr);
    EXPECT_NE(s.FindComponent<Recorder>(true), nullptr);
    EXPECT_EQ(root->Find("hidden"), hidden);
    EXPECT_EQ(root->Find("hidden/none"), nullptr);
}

TEST(Scene, ReparentKeepingLocalOrWorldPosition) {
    HeadlessEngine h;
    Scene& s = h.GetScene();
    Node* a = s.CreateNode("a");
    a->SetLocalPosition({100, 50, 0});
    a->SetLocalScale({2, 2, 1});
    Node* b = s.CreateNode("b");
    b->SetLocalPosition({10, 10, 0});

    Node* c = s.CreateNode("c");
    c->SetLocalPosition({20, 30, 0});
    c->SetParent(a, true);
    EXPECT_EQ(c->Parent(), a);
    EXPECT_NEAR(c->WorldPosition().x, 20, 1e-4);
    EXPECT_NEAR(c->WorldPosition().y, 30, 1e-4);
    EXPECT_NEAR(c->LocalPosition().x, -40, 1e-4);
    EXPECT_NEAR(c->LocalScale().x, 0.5f, 1e-5);

    c->SetParent(b, false);
    EXPECT_NEAR(c->LocalPosition().x, -40, 1e-4) << "local values kept";
    EXPECT_NEAR(c->WorldPosition().x, -30, 1e-4);

    // Refused: under its own child.
    Testing::LogCapture log;
    Node* child = c->CreateChild("cc");
    c->SetParent(child);
    EXPECT_EQ(c->Parent(), b);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);

    c->SetParent(nullptr);
    EXPECT_EQ(c->Parent(), nullptr);
}

TEST(Scene, ReparentUnderAnInactiveNodeDisablesComponents) {
    std::vector<std::string> j;  // before the engine: hooks write to it while it shuts down
    HeadlessEngine h;
    Node* off = h.GetScene().CreateNode("off");
    off->SetActive(false);
    Node* n = h.GetScene().CreateNode("n");
    n->AddComponent<Recorder>(&j, "r");
    n->SetParent(off);
    EXPECT_FALSE(n->ActiveInHierarchy());
    EXPECT_EQ(j.back(), "r.OnDisable");
}

TEST(Scene, CloneCopiesTheTreeAndWakesItAfterItIsBuilt) {
    std::vector<std::string> j;  // before the engine: hooks write to it while it shuts down
    HeadlessEngine h;
    Node* src = h.GetScene().CreateNode("src");
    src->SetTag("T");
    src->SetLocalPosition({5, 6, 0});
    src->AddComponent<Recorder>(&j, "x");
    Node* kid = src->CreateChild("kid");
    kid->AddComponent<Recorder>(&j, "y");
    kid->SetActive(false);
    j.clear();
    Node* copy = src->Clone();
    ASSERT_NE(copy, src);
    EXPECT_EQ(copy->Name(), "src");
    EXPECT_EQ(copy->Tag(), "T");
    EXPECT_EQ(copy->LocalPosition(), (Vec3{5, 6, 0}));
    ASSERT_NE(copy->FindChild("kid"), nullptr);
    EXPECT_FALSE(copy->FindChild("kid")->ActiveSelf());
    EXPECT_NE(copy->FindChild("kid")->GetComponent<Recorder>(), nullptr);
    // Only the active part of the copy wakes.
    EXPECT_EQ(j, (std::vector<std::string>{"x.Awake", "x.OnEnable"}));
}

TEST(Scene, BuildScopeHoldsHooksUntilTheTreeIsComplete) {
    std::vector<std::string> j;  // before the engine: hooks write to it while it shuts down
    HeadlessEngine h;
    {
        Scene::BuildScope scope(h.GetScene());
        Node* n = h.GetScene().CreateNode("n");
        n->AddComponent<Recorder>(&j, "a");
        n->CreateChild("c")->AddComponent<Recorder>(&j, "b");
        EXPECT_TRUE(j.empty());
    }
    EXPECT_EQ(j, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
}

TEST(Scene, DestroyAllExceptSurvivors) {
    HeadlessEngine h;
    Scene& s = h.GetScene();
    Node* keep = s.CreateNode("keep");
    keep->SetSurviveRestart(true);
    Ref<Node> gone(s.CreateNode("gone"));
    s.DestroyAllExceptSurvivors();
    h.Step();
    EXPECT_FALSE(gone);
    ASSERT_EQ(s.TopCount(), 1u);
    EXPECT_EQ(s.Top(0), keep);
}

TEST(Scene, SiblingOrder) {
    HeadlessEngine h;
    Node* p = h.GetScene().CreateNode("p");
    Node* a = p->CreateChild("a");
    Node* b = p->CreateChild("b");
    Node* c = p->CreateChild("c");
    c->SetAsFirstSibling();
    EXPECT_EQ(p->Child(0), c);
    a->SetAsLastSibling();
    EXPECT_EQ(p->Child(2), a);
    EXPECT_EQ(b->SiblingIndex(), 1);
}

// Destroys its own node from OnDestroy of a sibling and creates a node while being destroyed.
class NoisyDestroy : public Component {
protected:
    void OnDestroy() override { GetNode()->GetScene().CreateNode("born-in-destroy"); }
};

TEST(Scene, HooksThatCreateNodesWhileDestroyingAreSafe) {
    HeadlessEngine h;
    Node* n = h.GetScene().CreateNode("n");
    n->AddComponent<NoisyDestroy>();
    n->Destroy();
    h.Step();
    ASSERT_EQ(h.GetScene().TopCount(), 1u);
    EXPECT_EQ(h.GetScene().Top(0)->Name(), "born-in-destroy");
}

TEST(Scene, FocusReachesLiveComponents) {
    std::vector<std::string> j;  // before the engine: hooks write to it while it shuts down
    HeadlessEngine h;
    h.GetScene().CreateNode("n")->AddComponent<Recorder>(&j, "r");
    h.SetFocus(false);
    h.SetFocus(false);  // no change, no event
    h.SetFocus(true);
    EXPECT_EQ(Only(j, "Focus0").size(), 1u);
    EXPECT_EQ(Only(j, "Focus1").size(), 1u);
}

}  // namespace
