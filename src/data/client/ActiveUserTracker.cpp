/*
 * Keeps the signed-in account's activity time fresh on the server, one stamp at a time. The frame
 * loop runs a periodic check that decides whether a stamp is due and sends it; the completion only
 * leaves its outcome in members, and the next frame consumes it. The in-flight flag stays set from
 * the send until that frame, so the check cannot start a second stamp in between.
 */
#include "data/client/ActiveUserTracker.h"

#include "data/DataManager.h"
#include "data/client/FirebaseManager.h"
#include "data/client/NetworkManager.h"
#include "platform/log.h"
#include "platform/record.h"

namespace Quillmoth {

// The request layer's transport (its own busy indicator and string form are not the stamp's).
FunctionsClient* ActiveUserTracker::Functions() {
    NetworkManager* network = NetworkManager::Instance();
    return network ? network->GetFunctionsClient() : nullptr;
}

void ActiveUserTracker::Update() {
    if (m_HasOutcome) {
        m_HasOutcome = false;
        // An empty answer counts as an error: the stamp ends either way (never stuck in flight).
        m_IsNetworkConnect = false;
        if (!m_OutcomeError && !m_OutcomeText.empty() && DataManager::HasInstance()) {
            if (UserData* user = DataManager::Instance()->GetState().GetMutableUserData())
                user->ACTIVE_DT = m_PendingDT;
        }
    }
    // Only whole seconds are taken off, so a tick of 1.02 carries 0.02 over. After a frame of 3.5
    // seconds, one check runs per frame until the tick is below 1.
    if (const Scene* scene = GetScene()) m_Tick += scene->Clock().deltaTime;
    if (m_Tick >= 1.0f) {
        m_Tick -= 1.0f;
        CheckActiveTime();
    }
}

void ActiveUserTracker::CheckActiveTime() {
    if (m_IsNetworkConnect || !DataManager::HasInstance()) return;
    DataManager* data = DataManager::Instance();
    const UserData* user = data->GetUserData();
    if (!data->GetServerData() || !user) return;
    const int64_t now = data->GetCurrentTime();
    // With a last stamp at 100000, a check at 159999 sends nothing (59999) and one at 160000 sends
    // (60000).
    if (now - user->ACTIVE_DT > kACTIVE_INTERVAL_MS - 1) ReqUpdateUserData(now);
}

void ActiveUserTracker::ReqUpdateUserData(int64_t dt) {
    // Set before the call, because without a client RequestFunction answers inside it.
    m_IsNetworkConnect = true;
    m_PendingDT = dt;
    const std::string uuid =
        FirebaseManager::HasInstance() ? FirebaseManager::Instance()->GetUUID() : std::string();
    const Json data = {{"UUID", uuid}, {"PACKET", std::to_string(dt)}};
    ++m_StampsSent;
    Ref<ActiveUserTracker> self(this);
    RequestFunction(kFUNCTION, CallableData::Object(data.dump()),
                    [self](bool isError, const std::string& text) {
                        ActiveUserTracker* me = self.Get();
                        if (!me) return;
                        // The call has ended, so DisposeObject has nothing left to cancel.
                        me->m_Call = 0;
                        me->m_HasOutcome = true;
                        me->m_OutcomeError = isError;
                        me->m_OutcomeText = text;
                    });
}

void ActiveUserTracker::RequestFunction(const std::string& function, CallableData data,
                                        std::function<void(bool, const std::string&)> callback) {
    FunctionsClient* functions = Functions();
    if (!functions) {
        if (callback) callback(true, std::string());
        return;
    }
    m_Call = functions->Call(function, std::move(data), [callback](const CallableOutcome& outcome) {
        if (!outcome.Ok()) Log::Warning("Activity stamp failed: " + outcome.message);
        if (callback) callback(!outcome.Ok(), outcome.Ok() ? outcome.result : std::string());
    });
}

void ActiveUserTracker::DisposeObject() {
    if (m_Call != 0) {
        if (FunctionsClient* functions = Functions()) functions->Cancel(m_Call);
        m_Call = 0;
    }
    SingletonGameObject<ActiveUserTracker>::DisposeObject();
}

}  // namespace Quillmoth
