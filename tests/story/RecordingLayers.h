// Recording story layers for the script player's tests: each writes what it is handed into a shared
// journal, and runs a direction of a chosen number of frames (0: ends at once).
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "presentation/UIBaseBackground.h"
#include "presentation/UIBaseCharacter.h"
#include "presentation/UIBaseIllust.h"
#include "presentation/UIBaseScreenEffect.h"
#include "presentation/UIBaseVNLayer.h"
#include "story/UIBaseChatting.h"
#include "story/UIBaseInference.h"
#include "story/UIBaseReward.h"
#include "story/UIBaseScript.h"
#include "story/UIBaseSelect.h"
#include "story/UIBaseVNDebug.h"

namespace Quillmoth::Testing {

using Journal = std::vector<std::string>;

// The direction part shared by the recording layers.
template <class Base>
class Recording : public Base {
public:
    // Not owned, and null turns the notes off. The journal has to outlive the layer that writes to
    // it.
    Journal* m_Journal = nullptr;  // where calls are written
    int m_Frames = 0;              // frames a direction lasts; 0 ends at once
    // A direction that runs out by itself is not counted, so tests can tell a tap's finish from a
    // natural end.
    int m_Finished = 0;            // FinishDirection calls that finished something

    // The coroutine is stopped before EndDirection is called; left running, it would reach its own
    // EndDirection later and end the direction twice.
    void FinishDirection() override {
        if (!this->m_IsEnableDirection) return;
        ++m_Finished;
        this->StopVNCoroutine();
        this->EndDirection();
    }

protected:
    void Note(const std::string& s) {
        if (m_Journal) m_Journal->push_back(s);
    }
    // With 0 frames the callback runs inside this call, so the player's chain can go through
    // several layers before UpdateUI returns. With more frames the chain waits for the task to
    // end.
    void Direct(std::function<void()> endCallback) {
        this->UpdateEndCallback(std::move(endCallback));
        this->Show();
        if (m_Frames <= 0) {
            this->ExecuteEndCallback();
            return;
        }
        // Raised before the task starts, because FinishDirection does nothing while it is false.
        this->m_IsEnableDirection = true;
        // The count is passed by value, so changing m_Frames later does not alter a direction that
        // is already running.
        this->StartTask(this->m_Coroutine, Run(m_Frames));
    }
    Task Run(int frames) {
        for (int i = 0; i < frames; ++i)
            co_await WaitFrame();
        this->EndDirection();
    }
};

class RecBackground : public Recording<UIBaseBackground> {
public:
    std::vector<float> m_Durations;  // DURATION of every record handed over
    void UpdateUI(VNBackgroundData& d, std::function<void()> cb) override {
        // Noted before the empty check, so a record that names no picture adds its duration too.
        m_Durations.push_back(d.DURATION);
        // A record without a picture leaves the background as it is, where the character and
        // illustration layers hide themselves. The callback still has to run, or the chain would
        // stop here.
        if (d.IMAGE_NAME.empty()) {
            if (cb) cb();
            return;
        }
        Note("bg:" + d.IMAGE_NAME);
        Direct(std::move(cb));
    }
};

class RecCharacter : public Recording<UIBaseCharacter> {
public:
    void UpdateUI(std::vector<VNCharacterData>& list, int, std::function<void()> cb) override {
        if (list.empty()) {
            Hide();
            if (cb) cb();
            return;
        }
        // Just the first character is written, so a record with several still makes one entry.
        Note("ch:" + std::to_string(list[0].CODE));
        Direct(std::move(cb));
    }
};

class RecScreenEffect : public Recording<UIBaseScreenEffect> {
public:
    // There is no callback to call: the player does not wait for a screen effect. The entry holds
    // the enum's number, so Bounce reads "fx:13".
    void UpdateUI(VNScreenData& d) override {
        if (d.EFFECT != VNScreenData::kEFFECT::None) Note("fx:" + std::to_string(static_cast<int>(d.EFFECT)));
    }
};

class RecIllust : public Recording<UIBaseIllust> {
public:
    void UpdateUI(std::vector<VNIllustData>& list, std::function<void()> cb) override {
        if (list.empty()) {
            Hide();
            if (cb) cb();
            return;
        }
        Note("il:" + list[0].IMAGE_NAME);
        Direct(std::move(cb));
    }
};

class RecScript : public Recording<UIBaseScript> {
public:
    void UpdateUI(VNScriptData& d, bool isSkip, std::function<void()> cb) override {
        if (d.ENGLISH.empty()) {
            Hide();
            if (cb) cb();
            return;
        }
        // The prefix tells a line shown by a skip from one shown by normal play.
        Note(std::string(isSkip ? "skip-line:" : "line:") + d.ENGLISH);
        Direct(std::move(cb));
    }
};

class RecSelect : public Recording<UIBaseSelect> {
public:
    std::vector<VNSelectData> m_Options;  // the options last shown
    float m_TimeLimit = 0;
    // No callback here either; a choice is left through the player's MoveToSelect and not by the
    // layer ending.
    void UpdateUI(const std::vector<VNSelectData>& options, float timeLimit) override {
        m_Options = options;
        m_TimeLimit = timeLimit;
        Note("select:" + std::to_string(options.size()));
        Show();
    }
};

}  // namespace Quillmoth::Testing
