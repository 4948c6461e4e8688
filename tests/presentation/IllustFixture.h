// The illustration layer pushed from its real template under the story camera, with pictures made
// in code, an event system for taps, and a temporary resource folder for clips and test templates.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "StoryLayerFixture.h"
#include "app/Constants.h"
#include "app/PoolManager.h"
#include "platform/layout.h"
#include "platform/touch.h"
#include "presentation/UIIllust.h"
#include "presentation/UIIllustSlot.h"

namespace Quillmoth::Testing {

class IllustFixture : public StoryLayerFixture {
protected:
    using kEFFECT = VNIllustData::kEFFECT;
    using kTYPE = VNIllustData::kTYPE;

    static constexpr int kW = 400;  // pixels of the test pictures
    static constexpr int kH = 300;

    UIIllust* m_Layer = nullptr;     // the layer under test
    std::filesystem::path m_Folder;  // this test's resources (clips, templates)

    void SetUp() override {
        StoryLayerFixture::SetUp();
        m_Folder = std::filesystem::temp_directory_path() /
                   ("qm-illust-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder / "Video");
        Engine::Current()->GetResources().AddSearchFolder(m_Folder.string(), true);
        UIEventSystem::Ensure(m_Headless->GetScene());
        PutPicture("Textures/Illust/ill_a", kW, kH, {0.9f, 0.3f, 0.2f});
        PutPicture("Textures/Illust/ill_b", 200, 360, {0.2f, 0.5f, 0.9f});
        PutPicture("Textures/Illust/ill_c", 240, 240, {0.3f, 0.8f, 0.3f});
        m_Layer = Push<UIIllust>(Constants::kPREFAB_UI_STORY_ILLUST);
        ASSERT_NE(m_Layer, nullptr);
    }
    void TearDown() override {
        StoryLayerFixture::TearDown();
        std::filesystem::remove_all(m_Folder);
    }
    void Write(const std::string& relative, const std::string& text) {
        const auto p = m_Folder / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

    static VNIllustData Rec(std::string image, kEFFECT effect = kEFFECT::None, float duration = 0.0f,
                            float value = 0.0f, int x = 0, int y = 0) {
        VNIllustData d;
        d.IMAGE_NAME = std::move(image);
        d.EFFECT = effect;
        d.DURATION = duration;
        d.VALUE = value;
        d.POS_X = x;
        d.POS_Y = y;
        return d;
    }
    static VNIllustData Video(std::string clip) {
        VNIllustData d = Rec(std::move(clip));
        d.TYPE = kTYPE::Video;
        return d;
    }

    // Starts a step in frame 1; the callback notes its frame, then runs `extra`.
    void Start(std::vector<VNIllustData> list, std::function<void()> extra = nullptr) {
        m_Layer->UpdateUI(list, BeginDirection(std::move(extra)));
    }
    // Frames until the step's callback came, at most `limit`.
    void RunToEnd(int limit = 200, double seconds = kDT) {
        while (m_Calls == 0 && m_Frame < limit)
            Next(1, seconds);
    }
    // Ends every slot and the layer's state: the next case starts from nothing.
    void Clear() {
        std::vector<VNIllustData> none;
        m_Layer->UpdateUI(none, nullptr);
        m_Camera->SetOrthographicSize(1.0f);
        m_Camera->SetViewPosition({});
    }
    UIIllustSlot* SlotAt(size_t i) const {
        const auto& slots = m_Layer->Slots();
        return i < slots.size() ? dynamic_cast<UIIllustSlot*>(slots[i].Get()) : nullptr;
    }

    // ---- clips
    static bool HaveFfmpeg() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }
    // A clip of `seconds` in Video/{name}.mp4: red, 160 by 284 at 30 frames per second, H.264 (MPEG-4
    // part 2 when this ffmpeg has no libx264).
    void MakeClip(const std::string& name, double seconds) {
        const bool x264 = std::system("ffmpeg -hide_banner -encoders 2>/dev/null | grep -q ' libx264 '") == 0;
        const std::string codec =
            x264 ? "-c:v libx264 -preset ultrafast -pix_fmt yuv420p" : "-c:v mpeg4 -q:v 3";
        const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc=size=160x284:rate=30 -t " +
                                std::to_string(seconds) + " " + codec + " '" +
                                (m_Folder / "Video" / (name + ".mp4")).string() + "' </dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
};

}  // namespace Quillmoth::Testing
