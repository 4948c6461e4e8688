// A headless engine with the story camera, for the picture layers' tests: layers are pushed from
// their real templates (the built-in resources) under the node tagged "MainCamera", pictures are
// made in code and put into the texture cache, and every frame lasts a fixed time.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CommonOverlays.h"
#include "app/GameManager.h"
#include "game/GameComponents.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/widget.h"
#include "presentation/PresentationComponents.h"
#include "presentation/SpriteManager.h"
#include "presentation/VNParticleManager.h"
#include "story/StoryManager.h"
#include "story/VNTools.h"

namespace Quillmoth::Testing {

class StoryLayerFixture : public ::testing::Test {
protected:
    static constexpr double kDT = 0.25;  // seconds per frame unless a test says otherwise

    std::unique_ptr<HeadlessEngine> m_Headless;  // the engine under test
    Node* m_CameraNode = nullptr;                // the node tagged "MainCamera"
    Camera* m_Camera = nullptr;                  // the story camera on it
    int m_Calls = 0;                             // end callbacks of the current direction
    int m_Frame = 0;                             // frame of the current direction (1: the one it started in)
    int m_CallFrame = 0;                         // frame in which the last end callback ran

    void SetUp() override {
        RegisterGameComponents();
        RegisterPresentationComponents();
        SpriteManager::DisposeInstance();
        m_Headless = std::make_unique<HeadlessEngine>();
        StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::ResourcesFolder);
        Node* root = m_Headless->GetScene().CreateNode("UIRoot");
        root->SetTag("UIRoot");
        m_CameraNode = root->CreateChild("MainCamera");
        m_CameraNode->SetTag("MainCamera");
        m_Camera = m_CameraNode->AddComponent<Camera>();
        m_Camera->SetDepth(-1);
        // A layer's direction starts inside a frame whose time is known: the last stepped one.
        m_Headless->Step(kDT);
    }
    void TearDown() override {
        m_Headless.reset();
        SpriteManager::DisposeInstance();
    }

    // Pushes a layer from its template under the story camera, as the script player does.
    template <class T>
    T* Push(const std::string& path) {
        GameManager::Instance()->Push<T>(path, nullptr, m_CameraNode);
        T* layer = GameManager::Instance()->GetObject<T>();
        EXPECT_NE(layer, nullptr) << path;
        return layer;
    }

    // A picture of w by h pixels at `path`: the colour in 64-pixel squares alternating with a
    // darker shade, and a white cross through the middle, so zooms, turns and moves show.
    static TexturePtr MakePicture(const std::string& path, int w, int h, Color c) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool dark = ((x / 64) + (y / 64)) % 2 == 1;
                const bool cross = std::abs(x - w / 2) < 4 || std::abs(y - h / 2) < 4;
                const float k = cross ? 1.0f : (dark ? 0.6f : 1.0f);
                uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = cross ? 255 : static_cast<uint8_t>(c.r * k * 255.0f);
                p[1] = cross ? 255 : static_cast<uint8_t>(c.g * k * 255.0f);
                p[2] = cross ? 255 : static_cast<uint8_t>(c.b * k * 255.0f);
                p[3] = 255;
            }
        }
        return Texture::FromRGBA(w, h, px.data(), path);
    }
    TexturePtr PutPicture(const std::string& path, int w, int h, Color c) {
        TexturePtr t = MakePicture(path, w, h, c);
        Engine::Current()->GetTextures().Put(path, t);
        return t;
    }
    // Frames of kDT (or `seconds`).
    void Step(int frames = 1, double seconds = kDT) { m_Headless->StepFrames(frames, seconds); }

    // Begins a direction in frame 1 and gives its end callback: it counts itself and notes its
    // frame, then runs `extra`.
    std::function<void()> BeginDirection(std::function<void()> extra = nullptr) {
        m_Calls = 0;
        m_Frame = 1;
        m_CallFrame = 0;
        return [this, extra] {
            ++m_Calls;
            m_CallFrame = m_Frame;
            if (extra) extra();
        };
    }
    // Frames of the current direction, counted in m_Frame.
    void Next(int frames = 1, double seconds = kDT) {
        for (int i = 0; i < frames; ++i) {
            ++m_Frame;
            m_Headless->Step(seconds);
        }
    }

    // A drawn pixel (top-left origin), after EnableDrawing and a step.
    std::vector<int> Pixel(int x, int y) {
        uint8_t rgba[4] = {0, 0, 0, 0};
        if (SdlCanvas* c = m_Headless->GetCanvas()) c->ReadPixel(x, y, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
};

}  // namespace Quillmoth::Testing
