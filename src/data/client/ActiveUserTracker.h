// ActiveUserTracker.h: tells the server, at most about once a minute, that the signed-in player is
// active, by stamping the account with the current server time ("onUpdateActiveDT").
//
// Every frame the frame time is added to a tick; each whole second the check runs: nothing while a
// stamp is in flight, before the server record, or before sign-in; otherwise, when the server time
// now is more than kACTIVE_INTERVAL_MS - 1 past UserData.ACTIVE_DT (60 seconds or more), the stamp is
// sent with data {"UUID": the account id, "PACKET": now as a decimal string} (an object, not a JSON
// string). The answer's content is not used: a call that failed, or answered an empty text, is an
// error and leaves ACTIVE_DT as it was, so the next check a second later sends again; otherwise
// ACTIVE_DT becomes the stamp sent. The call's completion only records the outcome; the next frame
// writes it. No busy indicator, no merge of anything but the stamp. The call goes through the
// request layer's callable client (NetworkManager::GetFunctionsClient); without one it fails.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SingletonGameObject.h"
#include "platform/functions.h"

namespace Quillmoth {

class ActiveUserTracker : public SingletonGameObject<ActiveUserTracker> {
public:
    static constexpr int64_t kACTIVE_INTERVAL_MS = 60000;
    static constexpr const char* kFUNCTION = "onUpdateActiveDT";

    const char* ClassName() const override { return "ActiveUserTracker"; }

    void CheckActiveTime();
    void ReqUpdateUserData(int64_t dt);
    // The frame-stepped call: `callback(isError, resultText)` runs on the frame loop.
    void RequestFunction(const std::string& function, CallableData data,
                         std::function<void(bool isError, const std::string& result)> callback);

    bool IsNetworkConnect() const { return m_IsNetworkConnect; }
    // Stamps sent since the tracker was made (for tests and tools).
    int StampsSent() const { return m_StampsSent; }

    void DisposeObject() override;

protected:
    void Update() override;

private:
    static FunctionsClient* Functions();

    float m_Tick = 0.0f;              // seconds since the last check
    bool m_IsNetworkConnect = false;  // a stamp request is in flight
    int m_StampsSent = 0;
    CallableCallId m_Call = 0;  // the call in flight
    // The outcome of the call in flight, recorded by its completion and taken by the next frame.
    bool m_HasOutcome = false;
    bool m_OutcomeError = false;
    std::string m_OutcomeText;
    int64_t m_PendingDT = 0;  // the stamp in flight
};

}  // namespace Quillmoth
