// Initialization.h: start-up and restart of the whole application.
//
// The component sits on the scene object tagged "Initialization". When it is created it runs the
// start-up sequence:
//   1. GameManager: 720 by 1280 portrait, 60 frames per second, screen kept awake, the UI root;
//   2. the pool's default parent (the UI root);
//   3. DefaultInit: built-in texts, device settings, one pooled toast, popup and touch spark;
//   4. the privacy-consent strategy, which calls back when consent is settled;
//   5. the cloud SDK's dependency check (its outcome is not treated), then
//   6. StartGame: the social and attribution SDKs, the sound manager and its volumes, a pooled asset
//      fly-up, the request layer wired to the backend's client and the sign-in, the activity stamp,
//      the busy indicator, and the title screen, which is told to check the client.
// Start-up first registers every component class (GameComponents.h) and installs the game's
// implementation of every seam (GameSeams.h). ReStart tears every layer, pool and stateful manager
// down, resets every seam and installs the game's again, and runs DefaultInit and StartGame again
// (consent and the dependency check are not repeated).
// Thread rule: main thread only.
#pragma once

#include "platform/SObject.h"
#include "platform/enum.h"

namespace Quillmoth {

QM_ENUM(kTAG, UIRoot = 0, MainCamera = 1, AudioSourceForBGM = 2, AudioSourceForEffect = 3,
        AudioSourceForStoryEffect = 4, Initialization = 5)

class Initialization : public SObject {
public:
    const char* ClassName() const override { return "Initialization"; }

    void DefaultInit();
    void InitFirebaseAndStartGame();
    void StartGame();
    void ReStart();
    void DisposeObject() override {}
    ~Initialization() override;

    // Where start-up is (for tests and the log).
    QM_NESTED_ENUM(kSTATE, Created = 0, Configured, WaitingForConsent, WaitingForCloud, Started)
    kSTATE State() const { return m_State; }

protected:
    void Start() override;

private:
    // After a successful sign-in: the advertisement SDK starts, once per run of the game.
    void OnSignIn(Enum note);

    kSTATE m_State = kSTATE::Created;  // progress of start-up
    int m_SignInListener = -1;         // on NetworkManager::OnNotifyTitle
    bool m_AdsStarted = false;         // the advertisement SDK was asked to start in this run
};

// Bytes of decoded pictures the game keeps (the texture cache budget).
inline constexpr size_t kTEXTURE_BUDGET_BYTES = 40u * 1024u * 1024u;

// Builds the one scene of the game: the tagged UI root, the story camera, the three audio sources and
// the start-up object. Start-up runs from the next frame on.
Node* BuildGameScene(Scene& scene);

}  // namespace Quillmoth
