// UITitle.h: the title screen.
//
// Start-up pushes it and asks it to check the client (CheckValidClient). Without a sign-in flow it
// answers that check by showing its layout, and a touch on it starts the local prologue (the
// built-in episode played before sign-in); leaving the prologue shows the title again.
// Thread rule: main thread only.
#pragma once

#include "app/SLayer.h"

namespace Quillmoth {

class Button;

class UITitle : public SLayer {
public:
    const char* ClassName() const override { return "UITitle"; }
    QM_NESTED_ENUM(kNOTIFY, CheckValidClient = 0)

    void BindFields(FieldBinder& b) override;
    void Initialization() override;
    void Notify(Enum value) override;
    void DisposeObject() override;
    int ValidationRequests() const { return m_ValidationRequests; }

    // A touch on the title: starts the local prologue (asking the player's name first when none was
    // typed yet). Does nothing while an episode plays.
    void OnTouchStart();

private:
    void StartLocalStory();

    Ref<Button> m_StartButton;     // the full-screen start button
    int m_ValidationRequests = 0;  // how often CheckValidClient arrived
    int m_LeaveListener = -1;      // listener id on StoryManager::OnLeaveStory
    bool m_StoryLoaded = false;    // the story tables and layers are loaded
};

}  // namespace Quillmoth
