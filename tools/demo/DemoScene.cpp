/*
 * Builds a small scene of moving boxes under one root node and draws it from a single handler. The
 * components only change their own nodes and fields; the handler reads position, scale, size and
 * colour back from the tree. A released pointer adds a box under the same root, so the handler
 * finds it without any registration. Coordinates are design units with the origin at the centre of
 * a 720 by 1280 area.
 */
#include "demo/DemoScene.h"

#include <algorithm>
#include <vector>

namespace Quillmoth {

namespace {

// A box drawn at its node's position, bouncing off the edges of the design screen.
class DemoBox : public Component {
public:
    DemoBox(Vec2 velocity, Color color, float size) : m_Velocity(velocity), m_Color(color), m_Size(size) {}
    const char* ClassName() const override { return "DemoBox"; }
    Color GetColor() const { return m_Color; }
    float GetSize() const { return m_Size; }

protected:
    void Update() override {
        Node* n = GetNode();
        const float dt = Engine::Current()->Time().deltaTime;
        Vec3 p = n->LocalPosition() + Vec3(m_Velocity * dt);
        // The limits apply to the box's centre and leave room for half its side: a box of size 90
        // may move between -315 and 315 in x and between -595 and 595 in y.
        const float hx = 360.0f - m_Size * 0.5f, hy = 640.0f - m_Size * 0.5f;
        if (p.x < -hx || p.x > hx) m_Velocity.x = -m_Velocity.x;
        if (p.y < -hy || p.y > hy) m_Velocity.y = -m_Velocity.y;
        // Clamping after the sign flip puts the box on the edge itself, so the next step moves it
        // inward. Left outside, it could flip again on the next frame and stick there.
        p.x = std::clamp(p.x, -hx, hx);
        p.y = std::clamp(p.y, -hy, hy);
        n->SetLocalPosition(p);
    }

private:
    Vec2 m_Velocity;  // design units per second
    Color m_Color;    // fill colour
    float m_Size;     // side length, design units
};

// Pulses the scale of its node through a task: grow, wait, shrink, forever.
class DemoPulse : public Component {
public:
    const char* ClassName() const override { return "DemoPulse"; }

protected:
    void OnEnable() override { StartTask(Pulse()); }
    Task Pulse() {
        for (;;) {
            // Takes 21 frames to go from scale 1.0 to 1.5, with 1.25 at i = 10, so the growth
            // follows the frame count while the pauses follow time.
            for (int i = 0; i <= 20; ++i) {
                const float s = 1.0f + 0.5f * static_cast<float>(i) / 20.0f;
                GetNode()->SetLocalScale({s, s, 1});
                co_await WaitFrame();
            }
            co_await WaitSeconds(0.5);
            GetNode()->SetLocalScale({1, 1, 1});
            co_await WaitSeconds(0.5);
        }
    }
};

// Adds a box where the primary pointer is released; quits on the back key.
class DemoController : public Component {
public:
    explicit DemoController(Canvas* canvas) : m_Canvas(canvas) {}
    const char* ClassName() const override { return "DemoController"; }

protected:
    void Update() override {
        Engine& e = *Engine::Current();
        Input& in = e.GetInput();
        if (in.BackKeyDown()) e.Quit();
        if (in.PointerUp()) {
            const Vec2 px = in.PointerPosition();
            const Vec2 size = e.GetDevice().ScreenSizePixels();
            // Pointer pixels (lower-left origin) to design units through the canvas mapping.
            Vec2 d = m_Canvas ? m_Canvas->PixelToDesign({px.x, size.y - px.y})
                              : Vec2{px.x - size.x * 0.5f, px.y - size.y * 0.5f};
            Node* n = GetNode()->CreateChild("tap");
            n->SetLocalPosition(d);
            // One random value balances red against green: 0.25 gives red 0.25 and green 0.75.
            const float hue = e.GetRandom().Value();
            n->AddComponent<DemoBox>(
                Vec2{e.GetRandom().Range(-200.0f, 200.0f), e.GetRandom().Range(-200.0f, 200.0f)},
                Color{hue, 1.0f - hue, 0.6f, 0.85f}, 60.0f);
        }
    }

private:
    Canvas* m_Canvas;  // where the scene is drawn; none when headless without drawing
};

}  // namespace

Node* BuildDemoScene(Engine& engine, Canvas* canvas) {
    Scene& scene = engine.GetScene();
    Node* root = scene.CreateNode("Demo");
    root->AddComponent<DemoController>(canvas);
    const Color colours[] = {{0.95f, 0.55f, 0.45f, 0.9f},
                             {0.45f, 0.7f, 0.95f, 0.9f},
                             {0.6f, 0.9f, 0.55f, 0.9f},
                             {0.95f, 0.85f, 0.4f, 0.9f}};
    for (int i = 0; i < 4; ++i) {
        Node* n = root->CreateChild("box" + std::to_string(i));
        n->SetLocalPosition({-200.0f + 130.0f * i, -300.0f + 150.0f * i, 0});
        // Speed, direction and size vary with i so the boxes drift apart: box 3 starts at (190,
        // 150) with velocity (240, 90) and size 150.
        n->AddComponent<DemoBox>(Vec2{120.0f + 40.0f * i, 180.0f - 30.0f * i}, colours[i], 90.0f + 20.0f * i);
        if (i == 0) n->AddComponent<DemoPulse>();
    }
    if (canvas) {
        // The handler runs after this function has returned, so it holds the root through a Ref
        // and tests it on each draw. The canvas is a plain pointer and must live as long as the
        // handler can run.
        Ref<Node> rootRef(root);
        engine.SetDrawHandler([rootRef, canvas]() {
            canvas->Clear({0.10f, 0.09f, 0.16f, 1.0f});
            canvas->FillRect({-360.0f, -640.0f, 720.0f, 1280.0f}, {0.16f, 0.14f, 0.26f, 1.0f});
            Node* r = rootRef.Get();
            if (!r) return;
            std::vector<DemoBox*> boxes;
            r->GetComponentsInChildren(boxes);
            for (DemoBox* b : boxes) {
                const Vec3 p = b->GetNode()->WorldPosition();
                // The pulse reaches the picture here: box 0 has size 90 and is drawn 135 wide at
                // scale 1.5. The x scale serves both sides because boxes are square.
                const float s = b->GetSize() * b->GetNode()->LossyScale().x;
                canvas->FillRect({p.x - s * 0.5f, p.y - s * 0.5f, s, s}, b->GetColor());
            }
        });
    }
    return root;
}

}  // namespace Quillmoth
