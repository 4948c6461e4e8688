/*
 * Plays the part of the sign-in providers by turning each request into a step, the step into a
 * token or an empty string, and that into a queued answer. All of it lives in a shared State,
 * which the public methods forward to. Open starts a step, Choose or Finish ends it and Post
 * queues its answer. FrameStep, driven by the dialog component, makes the scripted choices and
 * delivers what was queued in earlier frames. A dialog component must therefore exist before an
 * answer can arrive, even for requests that show no dialog.
 */
#include "platform/local/LocalProviderSignIn.h"

#include <chrono>
#include <functional>

#include "platform/engine.h"
#include "platform/local/LocalProviderKey.h"
#include "platform/local/LocalSignInDialog.h"
#include "platform/log.h"

namespace Quillmoth {

namespace {

// Without an engine each call gives 0, and as delivery needs a strictly later frame, nothing falls
// due.
int64_t FrameNow() {
    Engine* engine = Engine::Current();
    return engine ? engine->GetScene().Clock().frameCount : 0;
}

const char* ProviderName(kLOCAL_PROVIDER provider) {
    switch (provider) {
        case kLOCAL_PROVIDER::Google:
            return "Google";
        case kLOCAL_PROVIDER::Facebook:
            return "Facebook";
        case kLOCAL_PROVIDER::Apple:
            break;
    }
    return "Apple";
}

}  // namespace

struct LocalProviderSignIn::State {
    std::string keyFile;
    std::string projectId;
    LocalSignInSetting setting;
    // Set by the constructor that is given a setting as well, so the resource is then never read
    // over it.
    bool settingRead = false;
    // Loaded when the first token is needed and kept. After a failure it stays null, so the next
    // token tries the file again.
    std::shared_ptr<LocalProviderKey> key;

    struct Answer {
        int64_t frame = 0;  // the frame it was made in; delivered in a later one
        std::function<void()> deliver;
    };
    std::vector<Answer> answers;
    uint64_t generation = 0;  // changes at every Abandon: answers of an older one are dropped

    // The provider step whose dialog is open.
    struct Step {
        kLOCAL_PROVIDER provider = kLOCAL_PROVIDER::Google;
        TokenAnswer done;
        int64_t frame = 0;  // when it opened (the simulated player answers in a later frame)
    };
    std::optional<Step> step;
    Ref<LocalSignInDialog> dialog;
    int dialogsShown = 0;
    bool googleSignedIn = false;

    LocalSignInSetting& Setting() {
        if (!settingRead) {
            setting = LocalSignInSetting::Load();
            settingRead = true;
        }
        return setting;
    }

    void Post(std::function<void()> deliver) { answers.push_back({FrameNow(), std::move(deliver)}); }

    // Static, with the shared pointer passed in, because the callback needs a weak reference to
    // the State; a strong one would form a cycle through the dialog.
    static void EnsureDialog(const std::shared_ptr<State>& self) {
        if (self->dialog) return;
        std::weak_ptr<State> weak = self;
        self->dialog = LocalSignInDialog::Create([weak] {
            if (auto s = weak.lock()) s->FrameStep();
        });
    }

    // Gives an empty string for an index outside the account list, before the key file is touched,
    // and when the key cannot be loaded.
    std::string Token(kLOCAL_PROVIDER provider, int account) {
        const auto& list = Accounts(provider);
        if (account < 0 || account >= static_cast<int>(list.size())) return {};
        if (!key) {
            const std::string& configured = Setting().KEY_FILE;
            std::string error;
            key = LocalProviderKey::LoadOrCreate(configured.empty() ? keyFile : configured, error);
            if (!key) {
                Log::Warning("Sign-in stand-in: " + error + "; the provider step fails");
                return {};
            }
        }
        const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        const LocalTestAccount& a = list[static_cast<size_t>(account)];
        return key->MintToken(projectId, ProviderId(provider), a.federatedId, a.email, a.name, now);
    }

    // The order matters: the old step is finished first, so its completion gets its empty answer,
    // and the new step is recorded only once the dialog is up. With no dialog the completion is
    // still queued, not called from inside the request. Labels follow the order of Accounts, so a
    // button's index is also the account's index.
    static void Open(const std::shared_ptr<State>& self, kLOCAL_PROVIDER provider, TokenAnswer done) {
        State& s = *self;
        if (s.step) s.Finish(std::string());  // a step still open is cancelled by the new one
        EnsureDialog(self);
        LocalSignInDialog* d = s.dialog.Get();
        if (!d) {
            Log::Warning("Sign-in stand-in: no scene to show the dialog in; the provider step fails");
            if (done) s.Post([done] { done(std::string()); });
            return;
        }
        std::vector<std::string> labels;
        for (const auto& a : Accounts(provider))
            labels.push_back(a.name + " (" + a.email + ")");
        std::weak_ptr<State> weak = self;
        d->Open(
            ProviderName(provider), labels,
            [weak](int i) {
                if (auto st = weak.lock()) st->Choose(i);
            },
            [weak] {
                if (auto st = weak.lock()) st->Finish(std::string());
            });
        s.step = Step{provider, std::move(done), FrameNow()};
        ++s.dialogsShown;
    }

    // The player chose an account of the open dialog.
    void Choose(int account) {
        if (!step) return;
        if (step->provider == kLOCAL_PROVIDER::Google) googleSignedIn = true;
        // The token is made before Finish runs, since Finish clears the step that holds the
        // provider.
        Finish(Token(step->provider, account));
    }

    // Closes the open dialog and answers its step with `token` in a later frame.
    void Finish(const std::string& token) {
        // Taking the completion out and clearing the step first means a second tap or a late
        // Cancel finds no step and returns, so a step is answered at most once.
        if (!step) return;
        TokenAnswer done = std::move(step->done);
        step.reset();
        if (LocalSignInDialog* d = dialog.Get()) d->Close();
        if (done) Post([done, token] { done(token); });
    }

    void FrameStep() {
        const int64_t frame = FrameNow();
        // The simulated player.
        if (step && frame > step->frame) {
            switch (Setting().ScriptOf(step->provider)) {
                case kLOCAL_SIGN_IN_SCRIPT::Pick:
                    Choose(Setting().PICK_ACCOUNT);
                    break;
                case kLOCAL_SIGN_IN_SCRIPT::Cancel:
                    Finish(std::string());
                    break;
                case kLOCAL_SIGN_IN_SCRIPT::Dialog:
                case kLOCAL_SIGN_IN_SCRIPT::NoAnswer:
                    break;
            }
        }
        // Answers made in an earlier frame, in order; a completion may ask again.
        std::vector<Answer> due;
        // Due answers are moved out before any is called, because a completion may call Post, and
        // growing the vector would invalidate the iterators of a loop over it.
        for (auto it = answers.begin(); it != answers.end();) {
            if (it->frame < frame) {
                due.push_back(std::move(*it));
                it = answers.erase(it);
            } else {
                ++it;
            }
        }
        // Abandon empties the queue but cannot reach the answers already moved to the local list;
        // the changed generation is what stops those.
        const uint64_t at = generation;
        for (auto& a : due) {
            if (generation != at) break;  // abandoned by an earlier completion
            if (a.deliver) a.deliver();
        }
        // The scene is kept awake only while there is work for a coming frame: a queued answer or
        // a scripted choice. A Dialog or NoAnswer step has nothing to do by itself.
        const bool scripted = step && Setting().ScriptOf(step->provider) != kLOCAL_SIGN_IN_SCRIPT::Dialog &&
                              Setting().ScriptOf(step->provider) != kLOCAL_SIGN_IN_SCRIPT::NoAnswer;
        if (!answers.empty() || scripted) {
            if (Engine* engine = Engine::Current()) engine->GetScene().KeepAwake();
        }
    }
};

LocalProviderSignIn::LocalProviderSignIn(std::string keyFile, std::string projectId)
    : m_State(std::make_shared<State>()) {
    m_State->keyFile = std::move(keyFile);
    m_State->projectId = std::move(projectId);
}

LocalProviderSignIn::LocalProviderSignIn(std::string keyFile, std::string projectId,
                                         LocalSignInSetting setting)
    : LocalProviderSignIn(std::move(keyFile), std::move(projectId)) {
    m_State->setting = std::move(setting);
    m_State->settingRead = true;
}

// The dialog's node is set to survive a restart, so it has to be destroyed here or it would
// outlast its owner.
LocalProviderSignIn::~LocalProviderSignIn() {
    if (LocalSignInDialog* d = m_State->dialog.Get()) {
        if (Node* node = d->GetNode()) node->GetScene().Destroy(node);
    }
}

// The lists are static, so the returned references stay valid. Their order is what button indexes
// and PICK_ACCOUNT refer to, and their length matches the dialog's kMAX_ACCOUNTS.
const std::vector<LocalTestAccount>& LocalProviderSignIn::Accounts(kLOCAL_PROVIDER provider) {
    static const std::vector<LocalTestAccount> google = {
        {"google-tester-1", "Ada Tester", "ada.tester@example.test"},
        {"google-tester-2", "Ben Tester", "ben.tester@example.test"},
        {"google-tester-3", "Cai Tester", "cai.tester@example.test"}};
    static const std::vector<LocalTestAccount> facebook = {
        {"facebook-tester-1", "Dana Tester", "dana.tester@example.test"},
        {"facebook-tester-2", "Eli Tester", "eli.tester@example.test"},
        {"facebook-tester-3", "Fay Tester", "fay.tester@example.test"}};
    static const std::vector<LocalTestAccount> apple = {
        {"apple-tester-1", "Gil Tester", "gil.tester@example.test"},
        {"apple-tester-2", "Hal Tester", "hal.tester@example.test"},
        {"apple-tester-3", "Ivy Tester", "ivy.tester@example.test"}};
    switch (provider) {
        case kLOCAL_PROVIDER::Google:
            return google;
        case kLOCAL_PROVIDER::Facebook:
            return facebook;
        case kLOCAL_PROVIDER::Apple:
            break;
    }
    return apple;
}

const char* LocalProviderSignIn::ProviderId(kLOCAL_PROVIDER provider) {
    switch (provider) {
        case kLOCAL_PROVIDER::Google:
            return "google.com";
        case kLOCAL_PROVIDER::Facebook:
            return "facebook.com";
        case kLOCAL_PROVIDER::Apple:
            break;
    }
    return "apple.com";
}

// Shows nothing, but needs the dialog component for its frame step. The result is read now, so
// changing the setting before delivery does not alter this answer.
void LocalProviderSignIn::AuthenticateGameServices(BoolAnswer done) {
    State::EnsureDialog(m_State);
    const bool ok = m_State->Setting().GAME_SERVICES;
    if (done) m_State->Post([done, ok] { done(ok); });
}

void LocalProviderSignIn::SignInGoogle(const GoogleSignInConfig& config, TokenAnswer done) {
    // Requests of another kind get an empty answer through the same queue, without a step or a
    // visible dialog.
    if (!config.requestIdToken || config.useGameSignIn) {
        Log::Warning("Sign-in stand-in: the Google sign-in gives ID tokens only");
        State::EnsureDialog(m_State);
        if (done) m_State->Post([done] { done(std::string()); });
        return;
    }
    State::Open(m_State, kLOCAL_PROVIDER::Google, std::move(done));
}

void LocalProviderSignIn::SignOutGoogle() {
    m_State->googleSignedIn = false;
}

void LocalProviderSignIn::LoginFacebook(TokenAnswer done) {
    State::Open(m_State, kLOCAL_PROVIDER::Facebook, std::move(done));
}

void LocalProviderSignIn::SignInApple(TokenAnswer done) {
    State::Open(m_State, kLOCAL_PROVIDER::Apple, std::move(done));
}

// The step is dropped without Finish, so its completion never runs. Only the panel closes; the
// component stays and goes on driving FrameStep for later requests.
void LocalProviderSignIn::Abandon() {
    State& s = *m_State;
    s.step.reset();
    s.answers.clear();
    ++s.generation;
    if (LocalSignInDialog* d = s.dialog.Get()) d->Close();
}

// Goes through Setting so that the resource is read first; otherwise the first read would
// overwrite the caller's changes.
LocalSignInSetting& LocalProviderSignIn::MutableSetting() {
    return m_State->Setting();
}

std::optional<kLOCAL_PROVIDER> LocalProviderSignIn::OpenDialog() const {
    if (!m_State->step) return std::nullopt;
    return m_State->step->provider;
}

int LocalProviderSignIn::DialogsShown() const {
    return m_State->dialogsShown;
}

bool LocalProviderSignIn::IsGoogleSignedIn() const {
    return m_State->googleSignedIn;
}

// True means that a dialog was open, not that a token was made: Pick(7) also ends the step, with
// an empty answer.
bool LocalProviderSignIn::Pick(int account) {
    if (!m_State->step) return false;
    m_State->Choose(account);
    return true;
}

bool LocalProviderSignIn::Cancel() {
    if (!m_State->step) return false;
    m_State->Finish(std::string());
    return true;
}

}  // namespace Quillmoth
