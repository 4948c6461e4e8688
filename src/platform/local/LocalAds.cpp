/*
 * Simulates ad loading and playback as a set of states stepped by TakeEvents. Requests record what
 * is wanted and when, or post a failure; Advance then moves initialisation, the units and the
 * single full-screen play forward by comparing those records with the current time and frame.
 * Events wait in m_Pending until their frame has passed, then go through m_Queue to the caller. A
 * load can succeed only after initialisation has completed, and a full-screen show needs a ready
 * unit.
 */
#include "platform/local/LocalAds.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"

namespace Quillmoth {

namespace {

// The SDK's key form: 86 letters, digits, "_" and "-".
bool IsWellFormedKey(const std::string& key) {
    if (key.size() != 86) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

constexpr double kREVENUE = 0.01;  // the simulated revenue of one impression

}  // namespace

LocalAds::~LocalAds() = default;

double LocalAds::Now() const {
    Engine* engine = Engine::Current();
    return engine ? engine->Time().realTime : 0.0;
}

int64_t LocalAds::Frame() const {
    Engine* engine = Engine::Current();
    return engine ? engine->Time().frameCount : 0;
}

void LocalAds::Post(kAD_EVENT kind, kAD_FORMAT format, const std::string& id, std::string error) {
    AdEvent e;
    e.kind = kind;
    e.format = format;
    e.unitId = id;
    e.error = std::move(error);
    if (kind == kAD_EVENT::RevenuePaid) e.revenue = kREVENUE;
    m_Pending.emplace_back(Frame(), std::move(e));
}

void LocalAds::Initialize(const std::string& sdkKey, const AdConsent& consent) {
    m_Consent = consent;
    // A repeated call only replaces the consent. After a rejected key both flags are still false,
    // so a later call can try again.
    if (m_Initialized || m_Initializing) return;
    if (!m_SettingGiven) {
        m_Setting = LocalAdsSetting::Load();
        m_SettingGiven = true;
    }
    if (!IsWellFormedKey(sdkKey)) {
        Log::Warning("LocalAds: the SDK key is not of the SDK's form; the advertisements stay off");
        return;
    }
    m_Initializing = true;
    m_InitFrame = Frame();
}

void LocalAds::Load(kAD_FORMAT format, const std::string& unitId) {
    if (!m_Initialized || unitId.empty()) {
        Post(kAD_EVENT::LoadFailed, format, unitId, "not initialised");
        return;
    }
    Unit& u = UnitOf(format);
    // While a load is waiting, a further request is dropped even for another id. A ready unit is
    // loaded again only when the id differs.
    if (u.loading || (u.ready && u.id == unitId)) return;
    u.id = unitId;
    u.loading = true;
    u.ready = false;
    u.answerAt = Now() + m_Setting.LOAD_SECONDS;
    u.requestFrame = Frame();
}

bool LocalAds::IsReady(kAD_FORMAT format, const std::string& unitId) const {
    const Unit& u = UnitOf(format);
    return m_Initialized && u.ready && u.id == unitId;
}

void LocalAds::Show(kAD_FORMAT format, const std::string& unitId) {
    if (format == kAD_FORMAT::Banner) {
        m_BannerShown = true;
        if (m_Banner) m_Banner->SetVisible(true);
        return;
    }
    Unit& u = UnitOf(format);
    if (m_Play) {
        Post(kAD_EVENT::DisplayFailed, format, unitId, "another ad is on screen");
        return;
    }
    if (!IsReady(format, unitId)) {
        if (m_Setting.ScriptOf(format) != kLOCAL_AD_SCRIPT::NeverAnswers)
            Post(kAD_EVENT::DisplayFailed, format, unitId, "no ad is loaded");
        return;
    }
    // The request uses up the loaded ad, even if display then fails, so another Load is needed
    // before the next Show.
    u.ready = false;
    Play p;
    p.format = format;
    p.id = unitId;
    p.requestFrame = Frame();
    p.failed = m_Setting.ScriptOf(format) == kLOCAL_AD_SCRIPT::FailToDisplay;
    m_Play = p;
}

void LocalAds::HideBanner(const std::string& /*unitId*/) {
    m_BannerShown = false;
    if (m_Banner) m_Banner->SetVisible(false);
}

void LocalAds::ShowDebugger() {
    Log::Message("LocalAds: the mediation debugger exists on phones only");
}

std::optional<kAD_FORMAT> LocalAds::Showing() const {
    if (m_Play && m_Play->displayed) return m_Play->format;
    return std::nullopt;
}

// Only marks the request; the next Advance posts Hidden and destroys the layer. Doing that here
// would tear the layer down from inside its own button's callback.
bool LocalAds::Close() {
    if (!m_Play || !m_Play->displayed || !m_Screen || !m_Screen->IsCloseShown()) return false;
    m_Play->closeRequested = true;
    return true;
}

void LocalAds::Finish() {
    m_Play.reset();
    m_Screen.reset();
}

void LocalAds::Advance(double now, int64_t frame) {
    if (m_Initializing && frame > m_InitFrame) {
        m_Initializing = false;
        m_Initialized = true;
        Post(kAD_EVENT::Initialized, kAD_FORMAT::Banner, {});
    }
    for (size_t i = 0; i < m_Units.size(); ++i) {
        Unit& u = m_Units[i];
        const auto format = static_cast<kAD_FORMAT>(static_cast<int>(i));
        // With LOAD_SECONDS at 0.5, a load requested at 3.0 in frame 10 is answered at the first
        // step from 3.5 on, and not before frame 11.
        if (!u.loading || frame <= u.requestFrame || now < u.answerAt) continue;
        const kLOCAL_AD_SCRIPT script = m_Setting.ScriptOf(format);
        // The unit stays loading, so later loads of this format are dropped too. The script is
        // read afresh at each step, so changing it lets the waiting load be answered.
        if (script == kLOCAL_AD_SCRIPT::NeverAnswers) continue;
        u.loading = false;
        if (script == kLOCAL_AD_SCRIPT::NoFill) {
            Post(kAD_EVENT::LoadFailed, format, u.id, "no fill");
            continue;
        }
        u.ready = true;
        // Built at the first successful banner load and kept for later ones. Show may have come
        // earlier, so m_BannerShown decides whether it starts visible.
        if (format == kAD_FORMAT::Banner && !m_Banner) {
            m_Banner = std::make_unique<LocalAdScreen>(kAD_FORMAT::Banner, nullptr);
            m_Banner->SetVisible(m_BannerShown);
        }
        Post(kAD_EVENT::Loaded, format, u.id);
    }
    if (m_Play && frame > m_Play->requestFrame) {
        Play& p = *m_Play;
        if (p.failed) {
            Post(kAD_EVENT::DisplayFailed, p.format, p.id, "the ad could not be shown");
            Finish();
        } else {
            if (!p.displayed) {
                p.displayed = true;
                p.start = now;
                // Lets the callback do nothing if it runs after this object is gone.
                std::weak_ptr<int> life = m_Life;
                m_Screen = std::make_unique<LocalAdScreen>(p.format, [this, life] {
                    if (!life.expired()) Close();
                });
                Post(kAD_EVENT::Displayed, p.format, p.id);
                Post(kAD_EVENT::RevenuePaid, p.format, p.id);
            }
            const double elapsed = now - p.start;
            const double video = m_Setting.VIDEO_SECONDS;
            // Taking the smaller value lets a short video be closed when it ends: a skip time of 2
            // gives 2 for a 5 second video and 1 for a 1 second one.
            const bool mayClose = elapsed >= std::min(m_Setting.SKIP_SECONDS, video);
            const kLOCAL_AD_SCRIPT script = m_Setting.ScriptOf(p.format);
            // The simulated player who closes early does so before the video reaches its end.
            bool close = p.closeRequested || (script == kLOCAL_AD_SCRIPT::CloseEarly && mayClose);
            // Tested before AUTO_CLOSE can set close, so a video watched to its end posts
            // RewardEarned ahead of Hidden. A close already decided in this step earns nothing.
            if (!close && p.format == kAD_FORMAT::Rewarded && !p.rewarded && elapsed >= video) {
                p.rewarded = true;
                Post(kAD_EVENT::RewardEarned, p.format, p.id);
            }
            if (m_Setting.AUTO_CLOSE && elapsed >= video) close = true;
            if (close) {
                // Posted before Finish, which resets m_Play and so ends the object p refers to.
                Post(kAD_EVENT::Hidden, p.format, p.id);
                Finish();
            } else if (m_Screen) {
                m_Screen->Update(std::max(0.0, video - elapsed), p.rewarded, mayClose);
            }
        }
    }
    for (auto it = m_Pending.begin(); it != m_Pending.end();) {
        if (it->first < frame) {
            m_Queue.Post(std::move(it->second));
            it = m_Pending.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<AdEvent> LocalAds::TakeEvents() {
    Advance(Now(), Frame());
    return m_Queue.Drain();
}

}  // namespace Quillmoth
