/*
 * Turns game actions into calls of the server's callable functions and merges the answers into the
 * player's state. A request operation builds a JSON node, and RequestFunction shows the busy
 * indicator and records the call as in flight. The transport's outcome moves the handler to a
 * ready queue, which Update empties on the frame step, so handlers run there and not inside the
 * call or the transport's callback. Most operations end in ResUpdateUserData, which runs the
 * caller's completion only after the answer was applied. Every shown busy cycle has to be ended
 * exactly once, whether by delivery, cancelling or destruction.
 */
#include "data/client/NetworkManager.h"

#include <algorithm>

#include "app/AppDataObserver.h"
#include "app/Constants.h"
#include "app/GameManager.h"
#include "app/PopupManager.h"
#include "app/UINetworkProgress.h"
#include "data/DataManager.h"
#include "data/client/CloudConnection.h"
#include "data/client/FirebaseManager.h"
#include "platform/Seam.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace Quillmoth {

namespace {

constexpr const char* kFN_SERVER_DATA = "onGetServerData";
constexpr const char* kFN_USER = "user";
constexpr const char* kFN_STORY = "story";
constexpr const char* kFN_SHOP = "shop";
constexpr const char* kFN_MISSION = "mission";
constexpr const char* kFN_MAIL = "mail";
constexpr const char* kFN_UPDATE_USER_DATA = "onUpdateUserData";

// The "CODE" of an answer's "ERROR" (0 when it names none).
int64_t ErrorCode(const Json& error) {
    // Only an integer counts: {"CODE": 7} gives 7, while {"CODE": "7"}, a missing CODE or an ERROR
    // that is no object gives 0. So 0 means that no code could be read, not that there was no
    // error; HasError answers that.
    if (error.is_object()) {
        const auto it = error.find("CODE");
        if (it != error.end() && it->is_number_integer()) return it->get<int64_t>();
    }
    return 0;
}

bool HasError(const Json& answer) {
    return answer.is_object() && answer.contains("ERROR");
}

}  // namespace

// The requests in flight and the outcomes waiting for the next frame step.
struct NetworkManager::State {
    struct Call {
        uint64_t seq = 0;                   // this manager's number of the request
        CallableCallId id = 0;              // the transport's, 0 before it is known
        FunctionsClient* client = nullptr;  // the transport it went to
        std::string function;               // for log lines
        ResultHandler handler;              // runs with the outcome
    };
    struct Outcome {
        ResultHandler handler;
        Json answer;  // null on error
        bool isError = true;
        bool isRequest = true;  // ends a busy cycle
    };

    std::vector<Call> inFlight;  // sent, no outcome yet, in sending order
    std::deque<Outcome> ready;   // outcomes, in the order they arrived
    uint64_t nextSeq = 1;

    // Moves the call's handler with its outcome to the ready queue.
    void Record(uint64_t seq, const CallableOutcome& outcome) {
        // A cancelled call has already left the list, so an outcome that still arrives for it
        // finds nothing here and is dropped without touching the busy indicator a second time.
        const auto it =
            std::find_if(inFlight.begin(), inFlight.end(), [&](const Call& c) { return c.seq == seq; });
        if (it == inFlight.end()) return;
        Outcome out{std::move(it->handler), Json(), true, true};
        // Copied because the erase below destroys the entry, and the log lines still need the
        // name.
        const std::string function = it->function;
        inFlight.erase(it);
        if (!outcome.Ok()) {
            Log::Warning("request \"" + function + "\" failed: " + CallableCodeName(outcome.code) +
                         (outcome.message.empty() ? std::string() : " (" + outcome.message + ")"));
        } else {
            // Text that does not parse is treated like a transport failure: the handler gets a
            // null answer with isError true. Valid JSON of any kind, even a bare number or null,
            // passes as a success here, so handlers check for an object themselves.
            Json answer = ParseJson(outcome.result);
            if (answer.is_discarded()) {
                Log::Warning("request \"" + function + "\": the answer is not JSON; it counts as a failure");
            } else {
                out.answer = std::move(answer);
                out.isError = false;
            }
        }
        ready.push_back(std::move(out));
    }
};

NetworkManager::NetworkManager() : m_State(std::make_shared<State>()) {}

NetworkManager::~NetworkManager() = default;

// ---- wiring ---------------------------------------------------------------------------------------

void NetworkManager::SetFunctionsClient(FunctionsClient* client) {
    // Setting the same client again leaves its calls running. A real change cancels what is in
    // flight first, while the old transport can still be told; the handlers of those calls never
    // run. A null client makes later requests use the shared cloud connection's.
    if (client == m_Functions) return;
    CancelAll();
    m_Functions = client;
}

// Looked up anew for each request, so a connection installed later is picked up without any
// wiring. Null when neither a set client nor a cloud connection offers one, which RequestFunction
// turns into a failed outcome.
FunctionsClient* NetworkManager::GetFunctionsClient() const {
    if (m_Functions) return m_Functions;
    CloudConnection* cloud = Seam<CloudConnection>::Get();
    return cloud ? cloud->Functions() : nullptr;
}

// An account that was set wins over FirebaseManager. The result can be null, and callers have to
// handle that.
NetworkAccount* NetworkManager::GetAccount() const {
    if (m_Account) return m_Account;
    return FirebaseManager::HasInstance() ? FirebaseManager::Instance() : nullptr;
}

// Drops every request still without an outcome and ends its busy cycle; the handlers do not run,
// not even with an error. Outcomes already in the ready queue are untouched and are still
// delivered by the next Update.
void NetworkManager::CancelAll() {
    for (State::Call& call : m_State->inFlight) {
        // The id is still 0 while the transport's Call has not returned, and then there is nothing
        // to name to the transport; removing the entry is enough to have its outcome ignored.
        if (call.client && call.id != 0) call.client->Cancel(call.id);
        HideBusy();
    }
    m_State->inFlight.clear();
}

void NetworkManager::OnDestroy() {
    CancelAll();
    // Requests that were answered but not yet delivered still have their busy cycle open, which
    // CancelAll does not cover. Outcomes with isRequest false never opened one and must not close
    // one.
    for (const State::Outcome& o : m_State->ready) {
        if (o.isRequest) HideBusy();
    }
    m_State->ready.clear();
}

// Counts a request until Update takes its outcome, not just until the answer arrives. With two
// calls in flight, one answered request and one queued sign-in failure, the result is 3.
size_t NetworkManager::InFlight() const {
    size_t n = m_State->inFlight.size();
    for (const State::Outcome& o : m_State->ready)
        n += o.isRequest ? 1 : 0;
    return n;
}

// ---- clocks and nodes -----------------------------------------------------------------------------

int64_t NetworkManager::GetCurrentTime() const {
    return DataManager::Instance()->GetCurrentTime();
}

int64_t NetworkManager::GetLocalCurrentTime() const {
    return DataManager::Instance()->GetLocalCurrentTime();
}

// The fields shared by nearly all requests. Both times travel as decimal strings, not numbers.
// SERVER_VERSION is null until the server record is loaded, and DT is left out altogether until
// there is a player's state, as in the first request after a sign-in.
Json NetworkManager::GetDefaultNode(int apiType) const {
    const DataManager* data = DataManager::Instance();
    Json node = Json::object();
    const NetworkAccount* account = GetAccount();
    node["UUID"] = account ? account->GetUUID() : std::string();
    node["LOCAL_DT"] = std::to_string(data->GetLocalCurrentTime());
    node["API_TYPE"] = apiType;
    const ServerData* server = data->GetServerData();
    node["SERVER_VERSION"] =
        server && server->VERSION ? Json(server->VERSION->SERVER_VERSION) : Json(nullptr);
    if (const UserData* user = data->GetUserData()) node["DT"] = std::to_string(user->DT);
    return node;
}

Json NetworkManager::MakeChildNode(const std::string& key, Json value) {
    Json node = Json::object();
    node[key] = std::move(value);
    return node;
}

// ---- transport ------------------------------------------------------------------------------------

void NetworkManager::ShowBusy() {
    if (GameManager::HasInstance()) GameManager::Instance()->Show<UINetworkProgress>();
}

void NetworkManager::HideBusy() {
    if (GameManager::HasInstance()) GameManager::Instance()->Hide<UINetworkProgress>();
}

// Sends one request; the handler runs later from Update, exactly once unless the request is
// cancelled or the manager destroyed first. Without a node the body is an empty text. The busy
// indicator goes up before anything can fail, so each path from here on owes one HideBusy.
void NetworkManager::RequestFunction(const std::string& function, const std::optional<Json>& node,
                                     ResultHandler handler) {
    ShowBusy();
    const std::string text = node ? node->dump() : std::string();
    FunctionsClient* client = GetFunctionsClient();
    if (!client) {
        Log::Warning("request \"" + function + "\": no callable-function client is installed");
        // The failure takes the same queue as a real outcome: the caller sees it on a frame step
        // and never inside its own call, and Update ends the busy cycle opened above.
        m_State->ready.push_back({std::move(handler), Json(), true, true});
        return;
    }
    const uint64_t seq = m_State->nextSeq++;
    // Recorded before the call is made, because a transport that answers inside Call would
    // otherwise find no entry for its sequence number and the outcome would be lost.
    m_State->inFlight.push_back({seq, 0, client, function, std::move(handler)});
    // The transport may hold its callback longer than the manager lives; the weak handle turns a
    // late answer into nothing instead of an access to a destroyed queue.
    std::weak_ptr<State> weak = m_State;
    const CallableCallId id =
        client->Call(function, CallableData::Text(text), [weak, seq](const CallableOutcome& outcome) {
            if (auto state = weak.lock()) state->Record(seq, outcome);
        });
    // The entry is searched again by sequence number, since an answer given inside Call has
    // already removed it; in that case no id is stored.
    for (State::Call& call : m_State->inFlight) {
        if (call.seq == seq) call.id = id;
    }
}

void NetworkManager::Update() {
    if (m_State->ready.empty()) return;
    std::deque<State::Outcome> ready;
    // The queue is taken over as a whole, so outcomes that handlers add while running, for example
    // a new request with no client, wait for the next frame and cannot keep this loop going.
    ready.swap(m_State->ready);
    const std::weak_ptr<State> alive = m_State;
    while (!ready.empty()) {
        State::Outcome o = std::move(ready.front());
        ready.pop_front();
        // Ended before the handler runs, so that a handler which sends a follow-up request opens
        // its own busy cycle and that one stays up.
        if (o.isRequest) HideBusy();
        if (o.handler) o.handler(std::move(o.answer), o.isError);
        // A handler may have restarted the game and destroyed this manager: the answers left are
        // dropped, their busy cycles ended.
        if (alive.expired()) {
            for (const State::Outcome& left : ready) {
                if (left.isRequest) HideBusy();
            }
            return;
        }
    }
}

// Passes endCallback to callback as its third argument and does not run it itself: callback
// decides whether the completion happens, and with an empty callback it never does.
void NetworkManager::RequestUpdate(Json node, std::function<void(Json, bool, Action)> callback,
                                   Action endCallback) {
    RequestFunction(
        kFN_UPDATE_USER_DATA, node,
        [callback = std::move(callback), end = std::move(endCallback)](Json answer, bool isError) {
            if (callback) callback(std::move(answer), isError, end);
        });
}

void NetworkManager::ShowDuplicateAccess() {
    // The flag is set once and stays set in this code, so several refused requests in a row bring
    // up a single popup. Confirming it quits the game.
    if (m_DuplicateShown) return;
    m_DuplicateShown = true;
    PopupManager::Instance()->ShowConfirm(
        kTEXT_DUPLICATE_ACCESS, true,
        [] {
            if (Engine* engine = Engine::Current()) engine->Quit();
        },
        true);
}

// The common end of merging requests. The completion runs only when the answer is an object
// without ERROR and the state accepted it; on every other path it is silently left out, so a
// screen must not wait for it to learn of a failure. A duplicate-access code also brings up the
// popup that ends the game.
void NetworkManager::ResUpdateUserData(Json node, bool isError, Action callback) {
    if (isError) return;
    if (!node.is_object()) {
        Log::Warning("a server answer is not a JSON object; nothing is applied");
        return;
    }
    if (const auto it = node.find("ERROR"); it != node.end()) {
        const int64_t code = ErrorCode(*it);
        if (code == Constants::kERROR_DUPLICATE_ACCESS) {
            Log::Warning("the server refused a request: the account is active on another device");
            ShowDuplicateAccess();
        } else {
            Log::Message("the server refused a request with code " + std::to_string(code));
        }
        return;
    }
    if (!DataManager::Instance()->GetState().ApplyAnswer(node)) return;
    callback.Run();
}

// Sends the default node with extra laid over it, so a key present in both takes the value from
// extra. The handler holds a Ref to the manager and does nothing if that is gone by the time the
// answer comes.
void NetworkManager::SendMerge(const std::string& function, int apiType, Json extra, Action callback) {
    Json node = GetDefaultNode(apiType);
    for (auto& [key, value] : extra.items())
        node[key] = std::move(value);
    const Ref<NetworkManager> self(this);
    RequestFunction(function, node, [self, callback = std::move(callback)](Json answer, bool isError) {
        if (NetworkManager* m = self.Get()) m->ResUpdateUserData(std::move(answer), isError, callback);
    });
}

// Like SendMerge, but the completion also receives the items found under OBTAIN_ITEM. The queue is
// empty when an accepted answer names none.
void NetworkManager::SendObtain(const std::string& function, int apiType, Json extra, ItemsAction callback) {
    Json node = GetDefaultNode(apiType);
    for (auto& [key, value] : extra.items())
        node[key] = std::move(value);
    const Ref<NetworkManager> self(this);
    RequestFunction(function, node, [self, callback = std::move(callback)](Json answer, bool isError) {
        NetworkManager* m = self.Get();
        if (!m) return;
        // The items are read before the merge because the answer is moved into ResUpdateUserData
        // and can't be read afterwards. Failed or refused answers skip the parsing, and their
        // completion does not run anyway.
        ItemQueue queue;
        if (!isError && answer.is_object() && !HasError(answer)) {
            const auto it = answer.find("OBTAIN_ITEM");
            if (it != answer.end()) queue = DataManager::Instance()->ParseToObtainItem(*it);
        }
        m->ResUpdateUserData(std::move(answer), isError, [callback, queue] { callback.Run(queue); });
    });
}

// ---- sign-in --------------------------------------------------------------------------------------

void NetworkManager::UpdateLoginType() {
    const NetworkAccount* account = GetAccount();
    if (!account || account->GetUUID().empty()) {
        m_LoginType = kLOGIN_TYPE::None;
        return;
    }
    if (account->IsAnonymous()) {
        m_LoginType = kLOGIN_TYPE::Guest;
        return;
    }
    static const std::pair<const char*, kLOGIN_TYPE> kPROVIDER_IDS[] = {
        {"google.com", kLOGIN_TYPE::Google},
        {"facebook.com", kLOGIN_TYPE::Facebook},
        {"twitter.com", kLOGIN_TYPE::Twitter},
        {"apple.com", kLOGIN_TYPE::Apple},
        {"gc.apple.com", kLOGIN_TYPE::GameCenter}};
    // The first provider that the table knows decides, in the account's order, not the table's:
    // {"apple.com", "google.com"} gives Apple. A signed-in account with only unknown providers
    // ends as None, not as Guest.
    for (const std::string& id : account->GetProviderIds()) {
        for (const auto& [name, type] : kPROVIDER_IDS) {
            if (id == name) {
                m_LoginType = type;
                return;
            }
        }
    }
    m_LoginType = kLOGIN_TYPE::None;
}

void NetworkManager::ReqSignIn(kLOGIN_TYPE type) {
    const Ref<NetworkManager> self(this);
    NetworkAccount* account = GetAccount();
    if (!account) {
        // Reported in the frame step, as every other outcome.
        Log::Warning("NetworkManager: no sign-in is installed; the sign-in fails");
        // isRequest is false because no busy cycle was opened on this path; with true, Update
        // would hide the indicator once too often.
        m_State->ready.push_back({[self](Json, bool) {
                                      if (NetworkManager* m = self.Get()) m->ResSignIn(kAUTH_STATE::Failure);
                                  },
                                  Json(), true, false});
        return;
    }
    account->SignIn(type, [self](kAUTH_STATE state) {
        if (NetworkManager* m = self.Get()) m->ResSignIn(state);
    });
}

// The second half of the sign-in: with the account accepted, it fetches the player's whole state
// from the server. The title screen hears SignInSuccess only once that state is installed, and
// each failure before that, a cancelled provider step included, is raised as SignInFailure.
void NetworkManager::ResSignIn(kAUTH_STATE state) {
    if (state != kAUTH_STATE::Success) {
        OnNotifyTitle.Raise(kTITLE_NOTIFY::SignInFailure);
        return;
    }
    Json node = GetDefaultNode(Constants::kAPI_TYPE_USER_GET_ALL);
    const std::string& name = DataManager::Instance()->PrologueName;
    // The name goes along only when one was entered. It is cleared after a successful install and
    // not before, so a retry after a failure sends it again.
    if (!name.empty()) AddChildNode(node, "NAME", name);
    const Ref<NetworkManager> self(this);
    RequestFunction(kFN_USER, node, [self](Json answer, bool isError) {
        NetworkManager* m = self.Get();
        if (!m) return;
        if (isError) {
            OnNotifyTitle.Raise(kTITLE_NOTIFY::SignInFailure);
            return;
        }
        if (HasError(answer)) {
            Log::Warning("sign-in: the server refused the player's state (code " +
                         std::to_string(ErrorCode(answer["ERROR"])) + "); nothing is installed");
            OnNotifyTitle.Raise(kTITLE_NOTIFY::SignInFailure);
            return;
        }
        // Has to come before SetUserData, which takes the login type along with the state.
        m->UpdateLoginType();
        DataManager* data = DataManager::Instance();
        if (!data->SetUserData(answer, m->m_LoginType)) {
            Log::Warning("sign-in: the answer is not a player's state; nothing is installed");
            OnNotifyTitle.Raise(kTITLE_NOTIFY::SignInFailure);
            return;
        }
        data->PrologueName.clear();
        OnNotifyTitle.Raise(kTITLE_NOTIFY::SignInSuccess);
    });
}

// ---- request operations ---------------------------------------------------------------------------

void NetworkManager::ReqGetServerData(NetworkCallback<bool> callback) {
    if (GameManager::HasInstance()) GameManager::Instance()->ClearTick();
    RequestFunction(kFN_SERVER_DATA, std::nullopt,
                    [callback = std::move(callback)](Json answer, bool isError) {
                        if (!isError && !answer.is_object()) {
                            Log::Warning("the server record is not a JSON object");
                            isError = true;
                        }
                        if (!isError) DataManager::Instance()->SetServerData(answer);
                        callback.Run(isError);
                    });
}

void NetworkManager::ReqTutorialClear(Action callback) {
    SendMerge(kFN_USER, Constants::kAPI_TYPE_TUTORIAL_CLEAR, Json::object(), std::move(callback));
}

void NetworkManager::ReqAttendance(int index, bool isAd, ItemsAction callback) {
    // The flag is sent as the number 1 or 0, not as a JSON boolean.
    Json extra = {{"INDEX", index}, {"AD", isAd ? 1 : 0}};
    SendObtain(kFN_USER, Constants::kAPI_TYPE_USER_ATTENDANCE_V2, std::move(extra), std::move(callback));
}

void NetworkManager::ReqPuzzleReward(Action callback) {
    SendMerge(kFN_USER, Constants::kAPI_TYPE_USER_PUZZLE_REWARD, Json::object(), std::move(callback));
}

void NetworkManager::ReqExchangePuzzlePiece(Action callback) {
    SendMerge(kFN_USER, Constants::kAPI_TYPE_USER_EXCHANGE_PUZZLE_PIECE, Json::object(), std::move(callback));
}

void NetworkManager::ReqEquipCostume(int index, Action callback) {
    SendMerge(kFN_USER, Constants::kAPI_TYPE_USER_EQUIP_CLOTHES, MakeChildNode("INDEX", index),
              std::move(callback));
}

void NetworkManager::ReqShareSNS(kSNS snsType, UserShareData::kTYPE shareType, int index, Action callback) {
    Json extra = Json::object();
    // Two-way choices: every share type other than Illust is sent as Clothes, and every network
    // other than Twitter as Instagram, so a new enumeration member needs its own case here.
    extra["TYPE"] = shareType == UserShareData::kTYPE::Illust ? "Illust" : "Clothes";
    extra["INDEX"] = index;
    extra["SNS_TYPE"] = snsType == kSNS::Twitter ? "Twitter" : "Instagram";
    SendMerge(kFN_USER, Constants::kAPI_TYPE_USER_SHARE_SNS, std::move(extra), std::move(callback));
}

void NetworkManager::ReqReview(Action callback) {
    SendMerge(kFN_USER, Constants::kAPI_TYPE_USER_REVIEW, Json::object(), std::move(callback));
}

// Here true means that the server confirmed the deletion, the opposite sense of ReqGetServerData's
// argument. An answer that is no object counts as no confirmation. The answer is not merged into
// the state.
void NetworkManager::ReqAccountDrop(BoolAction callback) {
    const Ref<NetworkManager> self(this);
    RequestFunction(
        kFN_USER, GetDefaultNode(Constants::kAPI_TYPE_USER_ACCOUNT_DROP),
        [self, callback = std::move(callback)](Json answer, bool isError) {
            if (isError || !answer.is_object()) {
                Log::Warning("account deletion: no confirmation from the server; the account stays");
                callback.Run(false);
                return;
            }
            if (HasError(answer)) {
                const int64_t code = ErrorCode(answer["ERROR"]);
                // The popup takes over and leads to quitting, so the completion is not run at all
                // on this path.
                if (code == Constants::kERROR_DUPLICATE_ACCESS) {
                    if (NetworkManager* m = self.Get()) m->ShowDuplicateAccess();
                    return;
                }
                Log::Warning("account deletion: the server refused it (code " + std::to_string(code) +
                             "); the account stays");
                callback.Run(false);
                return;
            }
            callback.Run(true);
        });
}

// Reports a finished story with the choices made in it. For selects {3, 7} at time 1700, SELECT
// becomes {"3": "1700", "7": "1700", "DT": "1700"}; a repeated index collapses into one key.
// Without choices SELECT is an empty string, not an empty object.
void NetworkManager::ReqClearStory(const DirectionData& data, const std::vector<int>& selects,
                                   ItemsAction callback) {
    Json extra = Json::object();
    extra["INDEX"] = data.INDEX;
    if (selects.empty()) {
        extra["SELECT"] = "";
    } else {
        const std::string now = std::to_string(GetCurrentTime());
        Json select = Json::object();
        for (int index : selects)
            select[std::to_string(index)] = now;
        select["DT"] = now;
        extra["SELECT"] = std::move(select);
    }
    SendObtain(kFN_STORY, Constants::kAPI_TYPE_STORY_CLEAR_V2, std::move(extra), std::move(callback));
}

void NetworkManager::ReqSendGift(int itemCode, int characterIndex, Action callback) {
    Json extra = {{"ITEM_CODE", itemCode}, {"CHARACTER_INDEX", characterIndex}};
    SendMerge(kFN_STORY, Constants::kAPI_TYPE_STORY_SEND_GIFT, std::move(extra), std::move(callback));
}

void NetworkManager::ReqBuySelect(int index, Action callback) {
    SendMerge(kFN_STORY, Constants::kAPI_TYPE_STORY_SELECT_BUY, MakeChildNode("INDEX", index),
              std::move(callback));
}

// Like SendMerge, but hands STORY.SELECT_REWARD to the completion, or null when an accepted answer
// carries none.
void NetworkManager::ReqRewardSelect(int index, NodeAction callback) {
    Json node = GetDefaultNode(Constants::kAPI_TYPE_STORY_SELECT_REWARD);
    AddChildNode(node, "INDEX", index);
    const Ref<NetworkManager> self(this);
    RequestFunction(kFN_STORY, node, [self, callback = std::move(callback)](Json answer, bool isError) {
        NetworkManager* m = self.Get();
        if (!m) return;
        Json reward;
        if (!isError && answer.is_object() && !HasError(answer)) {
            const auto story = answer.find("STORY");
            if (story != answer.end() && story->is_object() && story->contains("SELECT_REWARD")) {
                // Taken out of the answer and its key erased, so that the merge which follows does
                // not write the reward into the player's story state.
                reward = std::move((*story)["SELECT_REWARD"]);
                story->erase("SELECT_REWARD");
            }
        }
        m->ResUpdateUserData(std::move(answer), isError, [callback, reward] { callback.Run(reward); });
    });
}

void NetworkManager::ReqStartStory(int index, Action callback) {
    SendMerge(kFN_STORY, Constants::kAPI_TYPE_STORY_START, MakeChildNode("INDEX", index),
              std::move(callback));
}

void NetworkManager::ReqInputName(const std::string& name, Action callback) {
    SendMerge(kFN_STORY, Constants::kAPI_TYPE_STORY_INPUT_NAME, MakeChildNode("NAME", name),
              std::move(callback));
}

void NetworkManager::ReqResetStory(Action callback) {
    SendMerge(kFN_STORY, Constants::kAPI_TYPE_STORY_RESET, Json::object(), std::move(callback));
}

void NetworkManager::ReqUseHint(Action callback) {
    SendMerge(kFN_STORY, Constants::kAPI_TYPE_STORY_USE_HINT, Json::object(), std::move(callback));
}

void NetworkManager::ReqSkipStory(const DirectionData& data, Action callback) {
    // Sends the number of the scene that follows the given one, not the number of the scene being
    // skipped.
    SendMerge(kFN_STORY, Constants::kAPI_TYPE_STORY_SKIP,
              MakeChildNode("NEXT_SCENE_NUMBER", data.SCENE_NUMBER.NEXT), std::move(callback));
}

void NetworkManager::ReqObtainEpisodeReward(bool isAd, Action callback) {
    SendMerge(kFN_STORY, Constants::kAPI_TYPE_STORY_OBTAIN_EPISODE_REWARD, MakeChildNode("AD", isAd ? 1 : 0),
              std::move(callback));
}

// The completion's argument is always false, and it runs only after the answer was merged; a
// failed or refused purchase reports nothing. The mail check is raised after it, so listeners see
// the updated state.
void NetworkManager::ReqPurchase(int index, BoolAction callback) {
    SendMerge(kFN_SHOP, Constants::kAPI_TYPE_SHOP_PURCHASE, MakeChildNode("INDEX", index),
              [callback = std::move(callback)] {
                  callback.Run(false);
                  AppDataObserver::OnCheckNewMail.Raise();
              });
}

void NetworkManager::ReqSellClothes(int itemCode, Action callback) {
    SendMerge(kFN_SHOP, Constants::kAPI_TYPE_SHOP_SELL_CLOTHES, MakeChildNode("ITEM_CODE", itemCode),
              std::move(callback));
}

void NetworkManager::ReqShopRewardedAd(Action callback) {
    SendMerge(kFN_SHOP, Constants::kAPI_TYPE_SHOP_REWARDED_AD, Json::object(), std::move(callback));
}

void NetworkManager::ReqOfferwall(const std::string& name, int reward) {
    Json extra = {{"NAME", name}, {"REWARD", reward}};
    // The empty action means that nobody is told: the answer is merged into the state and that is
    // all.
    SendMerge(kFN_SHOP, Constants::kAPI_TYPE_SHOP_OFFERWALL, std::move(extra), {});
}

void NetworkManager::ReqStartMission(Action callback) {
    const std::optional<UserMissionData> mission = DataManager::Instance()->GetUserMissionData();
    // INDEX falls back to 0 when the player has no mission data.
    SendMerge(kFN_MISSION, Constants::kAPI_TYPE_MISSION_START,
              MakeChildNode("INDEX", mission ? mission->INDEX : 0), std::move(callback));
}

// The argument's type selects the overload and with it the request: ReqChangeMission(true, ...)
// sends MISSION_CHANGE with the ad flag, while ReqChangeMission(1, ...) sends MISSION_FREE_CHANGE
// with an index. Passing an integer as a flag would send the wrong one.
void NetworkManager::ReqChangeMission(bool isShowAd, Action callback) {
    SendMerge(kFN_MISSION, Constants::kAPI_TYPE_MISSION_CHANGE, MakeChildNode("AD", isShowAd),
              std::move(callback));
}

void NetworkManager::ReqChangeMission(int changeIndex, Action callback) {
    SendMerge(kFN_MISSION, Constants::kAPI_TYPE_MISSION_FREE_CHANGE, MakeChildNode("INDEX", changeIndex),
              std::move(callback));
}

void NetworkManager::ReqReductionMission(bool isShowAd, Action callback) {
    SendMerge(kFN_MISSION, Constants::kAPI_TYPE_MISSION_REDUCTION, MakeChildNode("AD", isShowAd),
              std::move(callback));
}

void NetworkManager::ReqFinishMission(ItemsAction callback) {
    SendObtain(kFN_MISSION, Constants::kAPI_TYPE_MISSION_COMPLETE, Json::object(), std::move(callback));
}

void NetworkManager::ReqOpenMail(const MailData* data, Action callback) {
    // A mail with an opening time needs no request, so the completion runs at once, inside this
    // call. With null data the request is still sent, just without a MAIL_ID.
    if (data && data->OPEN_DT != 0) {
        callback.Run();
        return;
    }
    Json extra = Json::object();
    if (data) extra["MAIL_ID"] = std::to_string(data->MAIL_ID);
    SendMerge(kFN_MAIL, Constants::kAPI_TYPE_MAIL_OPEN, std::move(extra), std::move(callback));
}

// A mailId of 0 leaves MAIL_ID out of the request, and an empty selection leaves out
// SELECTED_ITEM.
void NetworkManager::ReqObtainMail(int64_t mailId, const SelectedItems& selected, ItemsAction callback) {
    Json extra = Json::object();
    if (mailId != 0) extra["MAIL_ID"] = std::to_string(mailId);
    if (!selected.empty()) {
        Json byMail = Json::object();
        for (const auto& [id, items] : selected) {
            Json list = Json::object();
            // The items are keyed by their position as text, under the mail's id: two items chosen
            // in mail 5 give {"5": {"0": {...}, "1": {...}}}, each with its ITEM_CODE and QTY.
            for (size_t i = 0; i < items.size(); ++i)
                list[std::to_string(i)] = {{"ITEM_CODE", items[i].ITEM_CODE}, {"QTY", items[i].QTY}};
            byMail[std::to_string(id)] = std::move(list);
        }
        extra["SELECTED_ITEM"] = std::move(byMail);
    }
    SendObtain(kFN_MAIL, Constants::kAPI_TYPE_MAIL_OBTAIN, std::move(extra), std::move(callback));
}

void NetworkManager::ReqDeleteMail(int64_t mailId, Action callback) {
    Json extra = Json::object();
    if (mailId != 0) extra["MAIL_ID"] = std::to_string(mailId);
    SendMerge(kFN_MAIL, Constants::kAPI_TYPE_MAIL_DELETE, std::move(extra), std::move(callback));
}

// Collects the mails outside their time window by the local clock and sends them as one MAIL
// object that maps each id to null, through the general update function instead of the mail one.
void NetworkManager::ReqClearInvalidMail(Action callback) {
    const DataManager* data = DataManager::Instance();
    const int64_t now = data->GetLocalCurrentTime();
    Json mail = Json::object();
    if (const UserData* user = data->GetUserData()) {
        for (const MailData& m : user->MAIL) {
            // Both times 0 means that the mail has no window and is kept. Otherwise both ends
            // belong to the window: with STDT 100 and EDDT 200 a mail is kept at 200 and listed at
            // 201, as it is at 99.
            const bool always = m.STDT == 0 && m.EDDT == 0;
            if (!always && !(m.STDT <= now && now <= m.EDDT)) mail[std::to_string(m.MAIL_ID)] = nullptr;
        }
    }
    // With nothing to remove no request is made, and the completion runs before this method
    // returns.
    if (mail.empty()) {
        callback.Run();
        return;
    }
    Json node = GetDefaultNode(0);
    AddChildNode(node, "MAIL", std::move(mail));
    const Ref<NetworkManager> self(this);
    RequestUpdate(
        std::move(node),
        [self](Json answer, bool isError, Action end) {
            if (NetworkManager* m = self.Get())
                m->ResUpdateUserData(std::move(answer), isError, std::move(end));
        },
        std::move(callback));
}

}  // namespace Quillmoth
