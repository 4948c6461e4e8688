// DataManager.h: the single holder of the device settings, the server record and the signed-in
// player's state, with the two clocks derived from the server time.
//
// The player's state and every query on it live in PlayerState (a plain value the server uses
// too); DataManager holds the game's one instance, wired to the game's tables (TableManager), its
// clock and the review switch of the server record, and forwards the queries under their names.
// Screens hear of changes through the DataObserver the application installs (SetObserver).
//
// Clocks: GetCurrentTime() = ServerData.DT + the application tick; the application installs the
// tick source (SetTickSource) that reads its frame tick, which also counts time in the background.
// Settings: the record "SettingData" in the preference store, as plain JSON.
// Thread rule: main thread only.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "data/DataConstants.h"
#include "data/PlayerState.h"
#include "data/ServerClock.h"
#include "data/ServerData.h"
#include "data/SettingData.h"
#include "platform/SingletonGameObject.h"

namespace Quillmoth {

class DataManager : public SingletonGameObject<DataManager> {
public:
    using kGIFT_STATE = PlayerState::kGIFT_STATE;

    DataManager();
    const char* ClassName() const override { return "DataManager"; }

    // ---- settings
    // Loads the settings record from the preference store (not encoded).
    void LoadDefaultResources();
    // Writes the settings record to the preference store.
    void SaveSettingData();
    SettingData& GetSettingData() { return m_SettingData; }

    // ---- wiring (installed by the application; none of them owned)
    void SetObserver(DataObserver* observer);
    void SetTickSource(const TickSource* tick) { m_Clock.SetTickSource(tick); }
    // The current language name for the notices ("English" when none is installed).
    void SetLanguageSource(std::function<std::string()> source) { m_Language = std::move(source); }
    // The direction the story manager is playing (for IsSelectedIndex); 0 when none is installed.
    void SetCurrentDirectionSource(std::function<int()> source) { m_CurrentDirection = std::move(source); }

    // ---- server record
    void SetServerData(const Json& answer);
    const ServerData* GetServerData() const { return m_ServerData ? &*m_ServerData : nullptr; }
    int64_t GetServerDT() const { return m_ServerData ? m_ServerData->DT : 0; }
    bool IsReviewMode() const { return m_ServerData && m_ServerData->IsReviewMode(DataConstants::kVERSION); }

    // ---- clocks
    int64_t GetCurrentTime() const { return m_Clock.GetCurrentTime(); }
    int64_t GetLocalCurrentTime() const { return m_Clock.GetLocalCurrentTime(); }
    const ServerClock& GetClock() const { return m_Clock; }
    ServerClock& GetClock() { return m_Clock; }

    // ---- the player's state
    // Replaces the state from a sign-in answer, then stores the sign-in type. Refused answers
    // (no object, "ERROR", a required key missing) change nothing.
    bool SetUserData(const Json& answer, SettingData::kLOGIN_TYPE type);
    PlayerState& GetState() { return m_State; }
    const PlayerState& GetState() const { return m_State; }
    const UserData* GetUserData() const { return m_State.GetUserData(); }
    const StoryData* GetUserStoryData() const { return GetUserData() ? &GetUserData()->STORY : nullptr; }
    // The mission as shown: a local pick while the stored index is 0 (display only; requests send
    // the stored index).
    std::optional<UserMissionData> GetUserMissionData();
    void ParseToItem(const Json& node, bool isShowEffect) { m_State.ParseToItem(node, isShowEffect); }
    void ParseToUsedItem(const Json& node) { m_State.ParseToUsedItem(node); }
    void ParseToStory(const Json& node) { m_State.ParseToStory(node); }
    void ParseToShare(const Json& node) { m_State.ParseToShare(node); }
    void ParseToMail(const Json& node) { m_State.ParseToMail(node); }
    std::optional<std::deque<ItemQtyData>> ParseToObtainItem(const Json& node) const {
        return m_State.ParseToObtainItem(node);
    }

    // ---- queries (PlayerState)
    int GetItemQty(int itemCode) const { return m_State.GetItemQty(itemCode); }
    int GetUsedItemQty(int itemCode) const { return m_State.GetUsedItemQty(itemCode); }
    bool HasItemQty(int itemCode, int qty, bool isShowShopPopup = false) const {
        return m_State.HasItemQty(itemCode, qty, isShowShopPopup);
    }
    bool HasItemQty(const PayData& pay, bool isShowShopPopup = false) const {
        return m_State.HasItemQty(pay, isShowShopPopup);
    }
    std::vector<ItemQtyData> GetUserItems(ItemData::kTYPE type) const { return m_State.GetUserItems(type); }
    int GetDuplicatePuzzlePieceQty() const { return m_State.GetDuplicatePuzzlePieceQty(); }
    kGIFT_STATE IsUsableGiftItem(int itemCode, int characterIndex) const {
        return m_State.IsUsableGiftItem(itemCode, characterIndex);
    }
    int GetFavor(int characterIndex) const { return m_State.GetFavor(characterIndex); }
    bool HasSelect(int index) const { return m_State.HasSelect(index); }
    bool HasPurchaseSelect(int selectIndex) const { return m_State.HasPurchaseSelect(selectIndex); }
    bool HasPurchaseStory(int storyIndex) const { return m_State.HasPurchaseStory(storyIndex); }
    bool IsPurchaseStoryAll(int index) const { return m_State.IsPurchaseStoryAll(index); }
    bool IsClearStory(int index) const { return m_State.IsClearStory(index); }
    bool IsClearStoryAll(int index) const { return m_State.IsClearStoryAll(index); }
    bool IsSuccessCritical(int index) const { return m_State.IsSuccessCritical(index); }
    bool IsSelectedIndex(int index) const;
    bool IsEarnEpisodeReward() const { return m_State.IsEarnEpisodeReward(); }
    bool IsEndingCondition(const DirectionData* data) const { return m_State.IsEndingCondition(data); }
    bool IsValidAttendance() const { return m_State.IsValidAttendance(); }
    bool HasInstagramShare(UserShareData::kTYPE type, int index) const {
        return m_State.HasInstagramShare(type, index);
    }
    bool HasTwitterShare(UserShareData::kTYPE type, int index) const {
        return m_State.HasTwitterShare(type, index);
    }
    const MailData* GetLastMailData() const { return m_State.GetLastMailData(); }
    std::vector<const MailData*> GetValidMailList() const { return m_State.GetValidMailList(); }
    bool IsNewMail() const { return m_State.IsNewMail(); }
    const MissionData* GetCurrentMissionData();
    int64_t GetRemainMissionSeconds() const { return m_State.GetRemainMissionSeconds(); }
    std::optional<ItemQtyData> GetCurrentMissionReward();
    int64_t GetStoryPackagePurchasableDT(int shopIndex) const {
        return m_State.GetStoryPackagePurchasableDT(shopIndex);
    }

    int PrologueLastIndex = 0;  // how far the prologue was played before sign-in
    std::string PrologueName;   // the name typed during the prologue, until sign-in sends it

private:
    Random& GameRandom();

    SettingData m_SettingData;                // the device's settings
    std::optional<ServerData> m_ServerData;   // none until the first server record
    ServerClock m_Clock;                      // server time from ServerData.DT and the tick
    PlayerState m_State;                      // the signed-in player's state
    std::function<std::string()> m_Language;  // current language name
    std::function<int()> m_CurrentDirection;  // direction being played
};

}  // namespace Quillmoth
