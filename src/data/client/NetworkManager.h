// NetworkManager.h: the game's side of the backend: one callable-function request per game action,
// its answer merged into the player's state (DataManager) before the caller is told.
//
// Every request is one JSON object sent as a string to a named callable function: the default node
// (GetDefaultNode: "UUID", "LOCAL_DT", "API_TYPE", "SERVER_VERSION", then "DT" once signed in, in
// this order) followed by the operation's own keys. Numbers travel as JSON numbers, 64-bit ids and
// times as decimal strings.
//
// Sending (RequestFunction): the busy indicator is shown (GameManager's Show of UINetworkProgress),
// the call goes to the installed FunctionsClient, and its outcome is only recorded. In the next
// frame step of this manager (never inside the transport's Pump) the indicator is hidden and the
// caller's handler runs with the answer, or with the error flag when the call failed, the answer is
// not JSON, or no functions client is installed. No time-out, no retry, no queue: several requests
// may run at once, each with its own busy cycle, and answers are handled in the order they arrive.
//
// Standard answer handling (ResUpdateUserData): a failed call applies nothing and the completion
// never runs. An answer with "ERROR" applies nothing either; its "CODE" 9000 (the account is active
// on another device) opens the blocking popup (bundle text 999999, no back key) whose confirm quits
// the application; any other code is only logged. Otherwise the answer is merged by the shared
// state model (used items, items with counter-bar updates, STORY, shares, mail, purchases, then the
// remaining keys) and the completion runs. Rewarding operations first turn "OBTAIN_ITEM" into the
// received items (new total minus held) and hand that queue to their completion (none when the
// answer has no "OBTAIN_ITEM").
//
// Completions are NetworkCallback values: made with an owner (a screen), they hold it weakly and do
// not run once it is gone, while the answer is still merged.
//
// Sign-in: ReqSignIn asks the installed NetworkAccount to sign in; on Success "user"/1 is sent
// (with "NAME" = PrologueName when not empty) and its answer replaces the player's state. Any other
// sign-in outcome, a failed call, and an answer the state model refuses (one holding "ERROR", or
// lacking a key every sign-in answer has) raise OnNotifyTitle with SignInFailure and install
// nothing; success raises SignInSuccess after the login type was updated and the state installed.
//
// Account deletion completes with true only when the server answered without "ERROR"; a failed
// call or a refusal completes with false and the account stays (the caller says so and keeps it).
//
// Wiring (not owned): the callable-function client of the installed Seam<CloudConnection> and the
// game's sign-in (FirebaseManager), unless SetFunctionsClient or SetAccount name others (tests,
// tools). Calls in flight when this manager is destroyed or the client is replaced are cancelled
// (their busy cycles end).
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ClassEvent.h"
#include "data/DirectionData.h"
#include "data/ItemQtyData.h"
#include "data/SettingData.h"
#include "data/UserData.h"
#include "data/client/NetworkAccount.h"
#include "data/client/NetworkCallback.h"
#include "platform/SingletonGameObject.h"
#include "platform/functions.h"
#include "platform/record.h"

namespace Quillmoth {

class NetworkManager : public SingletonGameObject<NetworkManager> {
public:
    // What the title screen is told after a sign-in (its kNOTIFY members of the same names).
    QM_NESTED_ENUM(kTITLE_NOTIFY, SignInSuccess = 1, SignInFailure = 2)
    // The networks of a share.
    QM_NESTED_ENUM(kSNS, Instagram = 0, Twitter = 1)
    using kAUTH_STATE = NetworkAccount::kAUTH_STATE;
    using kLOGIN_TYPE = SettingData::kLOGIN_TYPE;

    using Action = NetworkCallback<>;
    using ItemQueue = std::optional<std::deque<ItemQtyData>>;  // none: the answer had no OBTAIN_ITEM
    using ItemsAction = NetworkCallback<const ItemQueue&>;
    using BoolAction = NetworkCallback<bool>;
    using NodeAction = NetworkCallback<const Json&>;
    // The handler of one request: the answer (null on error) and the error flag.
    using ResultHandler = std::function<void(Json answer, bool isError)>;
    // The choice items picked in the mail-selection popup: per mail id, the items in their order.
    using SelectedItems = std::vector<std::pair<int64_t, std::vector<ItemQtyData>>>;

    static constexpr int kTEXT_DUPLICATE_ACCESS = 999999;  // bundle text of the duplicate-access popup

    NetworkManager();
    ~NetworkManager() override;
    const char* ClassName() const override { return "NetworkManager"; }

    // ---- wiring (not owned)
    // The callable-function client; calls in flight on the one before are cancelled.
    // Without one set, the callable-function client of the installed Seam<CloudConnection>.
    void SetFunctionsClient(FunctionsClient* client);
    FunctionsClient* GetFunctionsClient() const;
    // Without one set, the game's sign-in (FirebaseManager); null when there is none.
    void SetAccount(NetworkAccount* account) { m_Account = account; }
    NetworkAccount* GetAccount() const;
    // Raised with a kTITLE_NOTIFY after each sign-in attempt.
    static inline ClassEvent<Enum> OnNotifyTitle;

    // ---- clocks (DataManager's)
    int64_t GetCurrentTime() const;
    int64_t GetLocalCurrentTime() const;

    // ---- request nodes
    Json GetDefaultNode(int apiType) const;
    static void AddChildNode(Json& node, const std::string& key, Json value) { node[key] = std::move(value); }
    static Json MakeChildNode(const std::string& key, Json value);

    // ---- transport
    // Sends `node` ("" when none) to `function`; `handler` runs in a later frame.
    void RequestFunction(const std::string& function, const std::optional<Json>& node, ResultHandler handler);
    void Request(const std::string& function, const std::optional<Json>& node, ResultHandler handler) {
        RequestFunction(function, node, std::move(handler));
    }
    // Sends `node` to "onUpdateUserData" and hands the answer, the error flag and `endCallback` on.
    void RequestUpdate(Json node, std::function<void(Json, bool, Action)> callback, Action endCallback);
    // The standard answer handling (see above).
    void ResUpdateUserData(Json node, bool isError, Action callback);
    // The sign-in continuation: on Success sends "user"/1, otherwise SignInFailure.
    void ResSignIn(kAUTH_STATE state);
    // Sets the login type from the signed-in account: none -> None, a guest -> Guest, else the first
    // known provider id ("google.com", "facebook.com", "twitter.com", "apple.com", "gc.apple.com").
    void UpdateLoginType();
    kLOGIN_TYPE GetLoginType() const { return m_LoginType; }
    // Requests whose handler has not run yet.
    size_t InFlight() const;

    // ---- request operations
    void ReqGetServerData(NetworkCallback<bool> callback);  // callback(isError)
    void ReqSignIn(kLOGIN_TYPE type);
    void ReqTutorialClear(Action callback);
    void ReqAttendance(int index, bool isAd, ItemsAction callback);
    void ReqPuzzleReward(Action callback);
    void ReqExchangePuzzlePiece(Action callback);
    void ReqEquipCostume(int index, Action callback);
    void ReqShareSNS(kSNS snsType, UserShareData::kTYPE shareType, int index, Action callback);
    void ReqReview(Action callback);
    // callback(true) once the server confirmed the deletion; false when it did not.
    void ReqAccountDrop(BoolAction callback);
    // `selects`: the choice indexes the story manager collected during the episode.
    void ReqClearStory(const DirectionData& data, const std::vector<int>& selects, ItemsAction callback);
    void ReqSendGift(int itemCode, int characterIndex, Action callback);
    void ReqBuySelect(int index, Action callback);
    // The completion gets the answer's STORY.SELECT_REWARD (null when absent), detached before the merge.
    void ReqRewardSelect(int index, NodeAction callback);
    void ReqStartStory(int index, Action callback);
    void ReqInputName(const std::string& name, Action callback);
    void ReqResetStory(Action callback);
    void ReqUseHint(Action callback);
    void ReqSkipStory(const DirectionData& data, Action callback);
    void ReqObtainEpisodeReward(bool isAd, Action callback);
    // Completes with false, then the lobby navigation re-checks its new-mail mark.
    void ReqPurchase(int index, BoolAction callback);
    void ReqSellClothes(int itemCode, Action callback);
    void ReqShopRewardedAd(Action callback);
    void ReqOfferwall(const std::string& name, int reward);
    void ReqStartMission(Action callback);
    void ReqChangeMission(bool isShowAd, Action callback);
    void ReqChangeMission(int changeIndex, Action callback);
    void ReqReductionMission(bool isShowAd, Action callback);
    void ReqFinishMission(ItemsAction callback);
    // A mail already read sends nothing and completes at once; no mail sends no "MAIL_ID".
    void ReqOpenMail(const MailData* data, Action callback);
    void ReqObtainMail(int64_t mailId, const SelectedItems& selected, ItemsAction callback);
    void ReqDeleteMail(int64_t mailId, Action callback);
    // Removes the mails outside their window; with none, completes at once without a request.
    void ReqClearInvalidMail(Action callback);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    struct State;
    // Sends a merge request: the default node of `apiType` plus `extra`, standard handling.
    void SendMerge(const std::string& function, int apiType, Json extra, Action callback);
    // The same with the received items read first.
    void SendObtain(const std::string& function, int apiType, Json extra, ItemsAction callback);
    static void ShowBusy();
    static void HideBusy();
    void ShowDuplicateAccess();
    void CancelAll();

    std::shared_ptr<State> m_State;                // shared weakly with the calls in flight
    FunctionsClient* m_Functions = nullptr;        // the transport
    NetworkAccount* m_Account = nullptr;           // the sign-in, when set
    kLOGIN_TYPE m_LoginType = kLOGIN_TYPE::None;   // provider of the current account
    bool m_DuplicateShown = false;                 // the duplicate-access popup is up
};

}  // namespace Quillmoth
