// Frames the window leaves undrawn because nothing changed must look exactly like the last drawn
// one: the sample prologue is played with taps, and every frame the engine did not draw is drawn
// anyway and compared with the picture on screen.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <SDL.h>

#include "AppFixture.h"
#include "data/DataManager.h"
#include "meta/UITitle.h"
#include "platform/sdl/SdlCanvas.h"
#include "story/StoryManager.h"

using namespace Quillmoth;
using Testing::AppFixture;

namespace {

class IdleFramesTest : public AppFixture {
protected:
    std::vector<uint8_t> Picture() {
        SdlCanvas* canvas = m_Headless->GetCanvas();
        uint8_t flush[4];
        canvas->ReadPixel(0, 0, flush);  // carries out what is still queued
        const SDL_Surface* s = canvas->Surface();
        const auto* p = static_cast<const uint8_t*>(s->pixels);
        return {p, p + static_cast<size_t>(s->h) * static_cast<size_t>(s->pitch)};
    }
};

TEST_F(IdleFramesTest, AnUndrawnFrameLooksLikeTheLastDrawnOne) {
    Start({144, 256}, Resources::DefaultResourceFolder());
    ASSERT_TRUE(m_Headless->EnableDrawing());
    Engine& engine = m_Headless->GetEngine();
    engine.SetDrawPolicy(DrawPolicy::WhenChanged);
    BuildGameScene(m_Headless->GetScene());
    bool started = false;
    int drawn = 0, undrawn = 0, differing = 0, firstDiffering = -1;
    std::vector<uint8_t> shown;
    for (int frame = 0; frame < 1500; ++frame) {
        m_Headless->Step();
        if (!started && GameManager::HasInstance()) {
            UITitle* title = GameManager::Instance()->GetObject<UITitle>();
            if (title && title->GetNode()->ActiveInHierarchy()) {
                DataManager::Instance()->PrologueName = "Amy";
                title->OnTouchStart();
                started = true;
            }
        }
        // Taps far enough apart that lines stand still, typed out, between them.
        if (started && frame % 150 == 149) m_Headless->Tap(m_Headless->DesignToScreen({0, 200}));
        if (engine.DrewLastFrame()) {
            ++drawn;
            shown = Picture();
            continue;
        }
        ++undrawn;
        m_Headless->GetCanvas()->Clear({0, 0, 0, 1});
        m_Headless->GetRenderer().Render(m_Headless->GetScene(), *m_Headless->GetCanvas());
        if (Picture() != shown) {
            ++differing;
            if (firstDiffering < 0) {
                firstDiffering = frame;
                m_Headless->SaveFrame(m_Folder.string() + "/missed.png");
            }
        }
    }
    ASSERT_TRUE(started);
    EXPECT_GT(StoryManager::Instance()->GetCurrentIndex(), 3) << "the prologue went on with the taps";
    EXPECT_GT(drawn, 100) << "effects and typing draw every frame";
    EXPECT_GT(undrawn, 200) << "still lines leave frames undrawn";
    EXPECT_EQ(differing, 0) << "first at frame " << firstDiffering;
}

}  // namespace
