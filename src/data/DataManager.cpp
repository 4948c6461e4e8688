/*
 * Connects one PlayerState to the game's tables, clock and random source, and keeps the device
 * settings and the server record beside it. The constructor hands the clock and tables to the
 * state. SetServerData sets the clock and the review switch, and SetUserData fills the state and
 * stores the sign-in type. The mission queries pass the state a random source, because it holds
 * none of its own.
 */
#include "data/DataManager.h"

#include "data/TableManager.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace Quillmoth {

namespace {
// Loading and saving share this key; changing it would leave settings already stored unread.
constexpr const char* kSETTING_KEY = "SettingData";
}

DataManager::DataManager() {
    m_State.SetClock(&m_Clock);
    m_State.SetTables(&TableManager::Instance()->Tables());
}

void DataManager::LoadDefaultResources() {
    // The defaults come first, so every early return below leaves a complete record.
    m_SettingData = SettingData{};
    Engine* engine = Engine::Current();
    if (!engine) return;
    const std::string text = engine->GetPreferences().GetString(kSETTING_KEY);
    if (text.empty()) return;
    const Json j = ParseJson(text);
    if (j.is_discarded() || !j.is_object()) {
        Log::Warning("preference \"SettingData\" is not a JSON object; defaults are used");
        return;
    }
    RecordIssues issues;
    ReadRecord(m_SettingData, j, issues);
    if (!issues.empty()) LogRecordIssues("preference \"SettingData\"", "SettingData", issues);
}

void DataManager::SaveSettingData() {
    if (Engine* engine = Engine::Current())
        engine->GetPreferences().SetString(kSETTING_KEY, WriteRecord(m_SettingData).dump());
}

void DataManager::SetObserver(DataObserver* observer) {
    m_State.SetObserver(observer);
}

void DataManager::SetServerData(const Json& answer) {
    const std::string language = m_Language ? m_Language() : std::string("English");
    m_ServerData = ServerData::FromAnswer(answer, language, DataConstants::kVERSION);
    m_Clock.SetServerDT(m_ServerData->DT);
    // IsReviewMode reads m_ServerData, so this has to follow the assignment above.
    m_State.SetReviewMode(IsReviewMode());
}

bool DataManager::SetUserData(const Json& answer, SettingData::kLOGIN_TYPE type) {
    m_State.SetTables(&TableManager::Instance()->Tables());
    // A refused answer returns here, before the stored sign-in type is touched.
    if (!m_State.SetUserData(answer)) return false;
    m_SettingData.LOGIN_TYPE = type;
    SaveSettingData();
    return true;
}

Random& DataManager::GameRandom() {
    static Random fallback;
    Engine* engine = Engine::Current();
    return engine ? engine->GetRandom() : fallback;
}

std::optional<UserMissionData> DataManager::GetUserMissionData() {
    const UserData* user = m_State.GetUserData();
    if (!user) return std::nullopt;
    UserMissionData mission = user->MISSION;
    // Only the copy gets the displayed index; the stored mission keeps its 0.
    mission.INDEX = m_State.GetDisplayMissionIndex(GameRandom());
    return mission;
}

const MissionData* DataManager::GetCurrentMissionData() {
    return m_State.GetCurrentMissionData(GameRandom());
}

std::optional<ItemQtyData> DataManager::GetCurrentMissionReward() {
    return m_State.GetCurrentMissionReward(GameRandom());
}

bool DataManager::IsSelectedIndex(int index) const {
    const int direction = m_CurrentDirection ? m_CurrentDirection() : 0;
    return m_State.IsSelectedIndex(direction, index);
}

}  // namespace Quillmoth
