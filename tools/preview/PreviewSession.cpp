// PreviewSession.cpp: the writers' episode preview: the story scene, the episode file, watching
// the player, reloading.
//
// Sections: command line | reading an episode file | setting up the story scene | watching the
// player | reloading | taps | shutting down
#include "preview/PreviewSession.h"
#include "game/GameComponents.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/AssetBundleSetting.h"
#include "app/CommonOverlays.h"
#include "app/Constants.h"
#include "app/GameManager.h"
#include "app/PoolManager.h"
#include "app/UIFade.h"
#include "content/LocalizationSettings.h"
#include "content/TextManager.h"
#include "data/DataManager.h"
#include "game/GameSeams.h"
#include "game/Initialization.h"
#include "platform/args.h"
#include "platform/log.h"
#include "platform/touch.h"
#include "platform/utf8.h"
#include "presentation/SoundManager.h"
#include "story/EpisodeReader.h"
#include "story/StoryManager.h"
#include "story/UILog.h"
#include "story/UISelect.h"
#include "story/UIStoryOption.h"
#include "story/VNTools.h"

namespace Quillmoth {

namespace fs = std::filesystem;

// ==== command line =================================================================================

const char* const kPreviewUsage =
    "usage: quillmoth-preview [--headless] [--dt SECONDS] [--tap-every FRAMES] [--max-frames N]\n"
    "                         [--stuck-taps N] [--shots DIR] [--shot-every-record] [--resources DIR]\n"
    "                         [--lang LANGUAGE] [--name PLAYER_NAME] [--from INDEX] EPISODE_FILE\n";

bool ParsePreviewArguments(int argc, const char* const* argv, PreviewOptions& o, std::string& error) {
    ArgParser args("quillmoth-preview", kPreviewUsage);
    long tapEvery = o.tapEvery, stuckTaps = o.stuckTaps, from = o.from;
    std::vector<std::string> plain;
    args.Flag("--headless", o.headless);
    args.Flag("--shot-every-record", o.shotEveryRecord);
    args.Number("--dt", o.dt, 0.0, 1.0, true);
    args.Whole("--tap-every", tapEvery, 2, 1000000);
    args.Whole("--max-frames", o.maxFrames, 1, 100000000);
    args.Whole("--stuck-taps", stuckTaps, 1, 1000000);
    args.Whole("--from", from, 1, INT32_MAX);
    args.Text("--shots", o.shotsDir);
    args.Text("--resources", o.resources);
    args.Text("--lang", o.language);
    args.Text("--name", o.playerName);
    args.Plain(plain, 1, 1, "episode file");
    o.help = false;
    switch (args.Parse(argc, argv)) {
        case ArgParser::Outcome::Help:
            o.help = true;
            error.clear();
            return false;
        case ArgParser::Outcome::Error:
            error = args.Message();
            if (error.find("--tap-every") == 0) error += " (a tap is down in one frame and up in the next)";
            return false;
        case ArgParser::Outcome::Run:
            break;
    }
    o.tapEvery = static_cast<int>(tapEvery);
    o.stuckTaps = static_cast<int>(stuckTaps);
    o.from = static_cast<int>(from);
    if (o.shotEveryRecord && o.shotsDir.empty()) {
        error = "--shot-every-record needs --shots DIR";
        return false;
    }
    o.episode = plain[0];
    return true;
}

// ==== reading an episode file ======================================================================

namespace {

// Accepts any JSON and keeps the first syntax error with its place, and whether the top value is
// a list.
class SyntaxCheck : public nlohmann::json_sax<nlohmann::json> {
public:
    std::string m_Error;  // the first syntax error, "" when the text is JSON
    int m_TopKind = 0;    // 0 nothing yet, 1 a list at the top, 2 something else

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        Value();
        ++m_Depth;
        return true;
    }
    bool key(string_t&) override { return true; }
    bool end_object() override {
        --m_Depth;
        return true;
    }
    bool start_array(std::size_t) override {
        if (m_Depth == 0 && m_TopKind == 0) m_TopKind = 1;
        ++m_Depth;
        return true;
    }
    bool end_array() override {
        --m_Depth;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& ex) override {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ...": the part after
        // the bracketed id is what a writer needs.
        std::string what = ex.what();
        const size_t close = what.find("] ");
        m_Error = close == std::string::npos ? what : what.substr(close + 2);
        return false;
    }

private:
    bool Value() {
        if (m_Depth == 0 && m_TopKind == 0) m_TopKind = 2;
        return true;
    }
    int m_Depth = 0;  // nesting of the value being read
};

std::optional<std::string> ReadWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

static EpisodeText ReadEpisodeFileRaw(const fs::path& file);

EpisodeText ReadEpisodeFile(const fs::path& file) {
    EpisodeText out = ReadEpisodeFileRaw(file);
    // Paths and parser messages may carry any bytes (a binary file's): one readable line.
    out.error = Utf8::Escape(out.error);
    return out;
}

static EpisodeText ReadEpisodeFileRaw(const fs::path& file) {
    EpisodeText out;
    const std::string name = file.string();
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        out.error = ContentFinding::Format(name, 0, 0, "does not exist");
        return out;
    }
    const std::optional<std::string> text = ReadWholeFile(file);
    if (!text) {
        out.error = ContentFinding::Format(name, 0, 0, "cannot be read");
        return out;
    }
    if (text->find_first_not_of(" \t\r\n") == std::string::npos) {
        out.error = ContentFinding::Format(name, 0, 0, "is empty");
        return out;
    }
    // Read once; only a text the reader refuses goes through the syntax check, for the line and
    // column a writer needs.
    RecordIssues issues;
    std::string textError;
    std::optional<std::vector<VNStoryData>> records = ReadEpisode(*text, name, &issues, &textError);
    if (!records && !textError.empty()) {
        SyntaxCheck check;
        nlohmann::json::sax_parse(*text, &check);
        if (!check.m_Error.empty()) {
            out.error = ContentFinding::Format(name, 0, 0, "is not valid JSON: " + check.m_Error);
        } else if (check.m_TopKind != 1) {
            out.error = ContentFinding::Format(name, 0, 0, "must hold a list of records ([ {...}, {...} ])");
        } else {
            out.error = ContentFinding::Format(name, 0, 0, textError);
        }
        return out;
    }
    if (!records || records->empty()) {
        out.error = ContentFinding::Format(name, 0, 0, "has no records");
        return out;
    }
    bool unnumbered = false;
    for (const VNStoryData& r : *records)
        unnumbered = unnumbered || r.INDEX <= 0;
    // A record that cannot be read (not an object, no usable INDEX) would never play, and the
    // records after it would seem to end the episode: the file is refused, naming that record.
    out.findings = PlaceRecordIssues(name, *text, issues, unnumbered);
    for (const ContentFinding& f : out.findings) {
        if (f.index == 0 && f.position > 0) {
            out.error = f.Text() + "; this record cannot be played";
            return out;
        }
    }
    bool hasFirst = false;
    for (const VNStoryData& r : *records)
        hasFirst = hasFirst || r.INDEX == 1;
    if (!hasFirst) {
        out.error =
            ContentFinding::Format(name, 0, 0, "has no record with INDEX 1 (the episode starts there)");
        return out;
    }
    out.records = std::move(*records);
    return out;
}

namespace {

// The reader's field problems, one line each in the tools' shared format (the refusing one, if
// any, is the error instead).
void ReportFindings(const EpisodeText& episode) {
    for (const ContentFinding& f : episode.findings) {
        if (!episode.error.empty() && f.index == 0 && f.position > 0) continue;
        Log::Warning(f.Text());
    }
}

bool HasRecord(const std::vector<VNStoryData>& records, int index) {
    for (const VNStoryData& r : records) {
        if (r.INDEX == index) return true;
    }
    return false;
}

}  // namespace

// ==== setting up the story scene ===================================================================

namespace {

// The nodes of the game's scene that the story needs, without the start-up object (which would run
// the whole start-up to the title screen): the tagged UI root with the story camera, the three
// audio sources, and the touch routing that buttons need (made now, so that a choice on the very
// first record, which takes no taps of the story's own, can be answered).
void BuildStoryScene(Scene& scene) {
    UIEventSystem::Ensure(scene);
    if (Engine* e = Engine::Current()) e->GetTextures().SetBudgetBytes(kTEXTURE_BUDGET_BYTES);  // as the game
    Node* root = scene.CreateNode("UIRoot");
    root->SetTag(std::string(EnumName(kTAG::UIRoot)));
    Node* camera = root->CreateChild("MainCamera");
    camera->SetTag(std::string(EnumName(kTAG::MainCamera)));
    camera->AddComponent<Camera>()->SetDepth(-1);  // the story is drawn below the interface
    for (kTAG tag : {kTAG::AudioSourceForBGM, kTAG::AudioSourceForEffect, kTAG::AudioSourceForStoryEffect}) {
        scene.CreateNode(std::string(EnumName(tag)))->SetTag(std::string(EnumName(tag)));
    }
}

}  // namespace

PreviewSession::PreviewSession(PreviewOptions options) : m_Options(std::move(options)) {}

PreviewSession::~PreviewSession() {
    Shutdown();
}

StoryManager* PreviewSession::Story() const {
    return Engine::Current() && StoryManager::HasInstance() ? StoryManager::Instance() : nullptr;
}

bool PreviewSession::Start() {
    Engine* engine = Engine::Current();
    if (!engine) {
        m_Error = "no engine to play the episode in";
        return false;
    }
    RegisterGameComponents();
    GameSeams::Install();
    BuildStoryScene(engine->GetScene());

    // The language first: the text table keeps only the column of the language it was loaded in.
    if (!m_Options.language.empty()) {
        const std::string chosen = LocalizationSettings::CheckLanguage(m_Options.language);
        if (chosen != m_Options.language) {
            Log::Warning("preview: the language \"" + m_Options.language +
                         "\" is not one the game shows; using \"" + chosen + "\"");
        }
        LocalizationSettings::SetLanguage(chosen);
    }

    // What start-up sets up before any episode, minus the servers and the title screen.
    GameManager::Instance()->Initialization(kTAG::UIRoot, 720.0f, 1280.0f, ScreenOrientation::Portrait);
    PoolManager::Instance()->Initialization(kTAG::UIRoot);
    TextManager* texts = TextManager::Instance();
    texts->LoadLocalTextFile(TextManager::kLOCAL_TEXT_PATH, true);
    // Name plates read the content table; a copy in the resources stands in for the downloaded one.
    Resources& resources = engine->GetResources();
    if (resources.Exists(TextManager::kBUNDLE_TEXT_PATH, {".json"})) {
        if (auto table = resources.LoadText(TextManager::kBUNDLE_TEXT_PATH)) {
            texts->LoadJson(*table, false, true, TextManager::kBUNDLE_TEXT_PATH);
        }
    }
    DataManager::Instance()->LoadDefaultResources();
    DataManager::Instance()->PrologueName = m_Options.playerName;
    PoolManager* pools = PoolManager::Instance();
    pools->Create<UIToast>(Constants::kPREFAB_UI_COMMON_TOAST, 1);
    pools->Create<UIPopUp>(Constants::kPREFAB_UI_POPUP, 1);
    SoundManager* sound = SoundManager::Instance();
    sound->SetAudioSourceTags(kTAG::AudioSourceForBGM, kTAG::AudioSourceForEffect,
                              kTAG::AudioSourceForStoryEffect);
    sound->SetRootPaths("Sounds/BGM/", "Sounds/SFX/");
    sound->Initialization();
    const SettingData& settings = DataManager::Instance()->GetSettingData();
    sound->SetBGMVolume(settings.BGM_VOLUMN);
    sound->SetSFXVolume(settings.SFX_VOLUMN);

    // The story from the built-in resources: tables, layers, then the episode.
    StoryManager* sm = StoryManager::Instance();
    sm->Notify(StoryManager::kNOTIFY::UseResourcesFolder);
    sm->UpdateVibrate();
    sm->LoadDefaultResources();
    UILog::ClearLog();
    PushOptionBar();
    if (!GameManager::Instance()->HasKey<UIStoryOption>()) {
        m_Error = "the option bar \"" + std::string(Constants::kPREFAB_UI_STORY_OPTION) +
                  "\" could not be built: without it no tap reaches the story";
        return false;
    }
    m_SceneReady = true;

    if (!ResolveEpisode()) return false;
    LoadSelectTable();
    EpisodeText episode = ReadEpisodeFile(m_EpisodePath);
    m_EpisodeStamp = StampOf(m_EpisodePath);
    m_SelectStamp = StampOf(m_SelectPath);
    m_NextPoll = engine->Time().realTime + 0.5;
    ReportFindings(episode);
    if (!episode.error.empty()) {
        m_Error = episode.error;
        return false;
    }
    if (m_Options.from > 1 && !HasRecord(episode.records, m_Options.from)) {
        m_Error = ContentFinding::Format(
            m_EpisodePath.string(), 0, 0,
            "has no record with INDEX " + std::to_string(m_Options.from) + " to start from (--from)");
        return false;
    }
    UseEpisode(std::move(episode.records));
    ChooseDirection();
    Play();
    return true;
}

bool PreviewSession::ResolveEpisode() {
    std::error_code ec;
    const fs::path given(m_Options.episode);
    if (fs::is_regular_file(given, ec)) {
        m_EpisodePath = fs::absolute(given, ec);
    } else {
        // A name under the resources' episode folder ("EP_1" or "Scripts/Story/EP_1").
        std::string name = m_Options.episode;
        const std::string folder = "Scripts/Story/";
        if (name.rfind(folder, 0) == 0) name = name.substr(folder.size());
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) name.resize(name.size() - 5);
        std::string file;
        if (!name.empty() && Resources::IsSafePath(folder + name)) {
            file = Engine::Current()->GetResources().Resolve(folder + name, {".json", ""});
        }
        if (file.empty()) {
            m_Error = "no episode \"" + m_Options.episode + "\": not a file, and no " + folder + name +
                      ".json in the resources";
            return false;
        }
        m_EpisodePath = file;
    }
    const fs::path select = m_EpisodePath.parent_path() / "SELECT.json";
    m_SelectPath = fs::is_regular_file(select, ec) ? select : fs::path();
    return true;
}

bool PreviewSession::LoadSelectTable() {
    if (m_SelectPath.empty()) return true;
    StoryManager* sm = Story();
    const std::optional<std::string> text = ReadWholeFile(m_SelectPath);
    std::vector<VNSelectData> options;
    if (text) options = ReadSelectTable(*text, m_SelectPath.string());
    if (options.empty()) {
        Log::Warning("preview: \"" + m_SelectPath.string() +
                     "\" holds no choice options; the options stay as they were");
        return false;
    }
    if (sm) sm->SetSelectData(std::move(options));
    return true;
}

void PreviewSession::UseEpisode(std::vector<VNStoryData> records) {
    if (StoryManager* sm = Story()) sm->SetListOfStoryData(std::move(records));
}

void PreviewSession::ChooseDirection() {
    StoryManager* sm = Story();
    if (!sm) return;
    // The episode's own row of the direction sequence when the table names it, else a row made for
    // the preview, so finishing the episode knows what it finished.
    const std::string name = m_EpisodePath.stem().string();
    std::optional<DirectionData> row;
    for (const DirectionData& d : sm->ListOfDirectionData()) {
        if (d.DIRECTION_FILE == name) {
            row = d;
            break;
        }
    }
    if (!row) {
        row.emplace();
        row->DIRECTION_FILE = name;
        row->TYPE = DirectionData::kTYPE::Main;
    }
    sm->SetCurrentDirection(row);
}

void PreviewSession::PushOptionBar() {
    GameManager::Instance()->Push<UIStoryOption>(Constants::kPREFAB_UI_STORY_OPTION);
}

void PreviewSession::Play() {
    StoryManager* sm = Story();
    if (!sm) return;
    m_Started = true;
    m_Ended = false;
    m_LastSeen = 0;
    m_StateSeen = 0;
    m_TapsWithoutChange = 0;
    if (m_Options.from > 1 && sm->TryGetStoryData(m_Options.from)) {
        // The screen of that record as the records before it leave it, with no option taken.
        const std::vector<int> none;
        sm->PlayFollowing(m_Options.from, &none, StoryManager::kSCRIPT_TYPE::Script);
    } else {
        sm->Play(StoryManager::kSCRIPT_TYPE::Script);
    }
    Observe();
}

// ==== watching the player ==========================================================================

void PreviewSession::Observe() {
    StoryManager* sm = Story();
    if (!sm || !m_Started || m_Ended) return;
    const int state = static_cast<int>(sm->State());
    const int index = sm->GetCurrentIndex();
    // The player moves its index past the last record on every tap after the end: only a move onto
    // a record, or a change of state, counts as progress.
    const bool onRecord = state != 0 && sm->TryGetStoryData(index) != nullptr;
    if (state != m_StateSeen || (index != m_LastSeen && onRecord)) m_TapsWithoutChange = 0;
    if (onRecord && index != m_LastSeen) {
        ++m_RecordsShown;
        m_LastShown = index;
    }
    if (state == 0 && m_StateSeen != 0) m_Ended = true;
    m_StateSeen = state;
    m_LastSeen = index;
}

std::string PreviewSession::StateText() const {
    if (!m_Started) return "not started";
    if (m_Ended) return "ended after record " + std::to_string(m_LastShown);
    StoryManager* sm = Story();
    if (!sm) return "no story manager";
    const int index = sm->GetCurrentIndex();
    std::string where = sm->TryGetStoryData(index)
                            ? "on record " + std::to_string(index)
                            : "past the last record (after " + std::to_string(m_LastShown) + ")";
    std::string text = where + " (" + std::string(EnumName(sm->State()));
    if (sm->EscapeType() != VNStoryData::kESCAPE::None)
        text += ", escape " + std::string(EnumName(sm->EscapeType()));
    return text + ")";
}

// ==== reloading ====================================================================================

fs::file_time_type PreviewSession::StampOf(const fs::path& p) const {
    std::error_code ec;
    if (p.empty()) return {};
    const fs::file_time_type t = fs::last_write_time(p, ec);
    return ec ? fs::file_time_type{} : t;
}

bool PreviewSession::ReloadIfChanged() {
    Engine* engine = Engine::Current();
    if (!engine || m_EpisodePath.empty()) return false;
    const double now = engine->Time().realTime;
    if (now < m_NextPoll) return false;
    m_NextPoll = now + 0.5;
    if (GameManager::HasInstance() && GameManager::Instance()->IsTop<UIFade>())
        return false;  // after the fade
    if (StampOf(m_EpisodePath) == m_EpisodeStamp && StampOf(m_SelectPath) == m_SelectStamp) return false;
    return Reload();
}

bool PreviewSession::Reload() {
    StoryManager* sm = Story();
    if (!sm || m_EpisodePath.empty()) return false;
    // Stamps first: a file saved half-written is read again only when it changes again.
    m_EpisodeStamp = StampOf(m_EpisodePath);
    m_SelectStamp = StampOf(m_SelectPath);
    EpisodeText episode = ReadEpisodeFile(m_EpisodePath);
    ReportFindings(episode);
    if (!episode.error.empty()) {
        m_Error = episode.error + "; the episode plays on as it was";
        return false;
    }
    m_Error.clear();
    LoadSelectTable();
    ++m_Reloads;
    if (!m_Started || m_Ended || sm->State() == StoryManager::kSTATE::None) {
        UseEpisode(std::move(episode.records));
        return Restart();
    }
    // The record on screen, or the nearest one before it when the edit removed it (after the last
    // record the index stands one past it).
    int target = sm->GetCurrentIndex();
    const std::vector<int> taken = sm->GetSelectIndexs();
    sm->SetListOfStoryData(std::move(episode.records));
    target = std::min(target, sm->LastIndex());
    while (target > 1 && !sm->TryGetStoryData(target))
        --target;
    target = std::max(target, 1);
    sm->PlayFollowing(target, &taken, StoryManager::kSCRIPT_TYPE::Script);
    Observe();
    return true;
}

bool PreviewSession::Restart() {
    StoryManager* sm = Story();
    // While the closing fade runs the story manager is leaving the episode; its end would stop a
    // new start at once.
    if (!sm || GameManager::Instance()->IsTop<UIFade>()) return false;
    sm->DisposeState();
    UILog::ClearLog();
    if (!sm->GetCurrentDirectionData()) ChooseDirection();
    PushOptionBar();
    Play();
    return true;
}

// ==== taps =========================================================================================

std::optional<Vec2> PreviewSession::TapPoint() const {
    StoryManager* sm = Story();
    if (!sm || sm->State() != StoryManager::kSTATE::Select) return Vec2{0.0f, 0.0f};
    // The choice layer lists the buttons it shows in option order; the first one is tapped where
    // its touch area is, so the tap goes through the same touch routing as a finger's.
    UIBaseSelect* select = GameManager::Instance()->GetObject<UISelect>();
    if (!select) select = Engine::Current()->GetScene().FindComponent<UIBaseSelect>();
    if (!select) return std::nullopt;
    for (UIBaseSelectSlot* slot : select->Buttons()) {
        Node* node = slot ? slot->GetNode() : nullptr;
        if (!node || !node->ActiveInHierarchy()) continue;
        const TouchArea* area = node->GetComponent<TouchArea>();
        if (!area) area = node->GetComponentInChildren<TouchArea>();
        if (!area || !area->IsActiveAndEnabled()) continue;
        const Vec3 world = area->GetNode()->WorldMatrix().TransformPoint(Vec3(area->Center()));
        return Vec2{world.x, world.y};  // the choice layer is drawn by the UI camera: world is design
    }
    return std::nullopt;
}

void PreviewSession::NoteTap() {
    // A tap while an effect or a line that cannot be hurried still runs is waiting, not stuck. A
    // choice keeps its layer's direction running while it shows, so there every tap counts.
    StoryManager* sm = Story();
    if (sm && sm->State() != StoryManager::kSTATE::Select && sm->IsEnableDirection()) return;
    if (GameManager::Instance()->IsTop<UIFade>()) return;  // the fade after the last record: ending
    ++m_TapsWithoutChange;
}

// ==== shutting down ================================================================================

void PreviewSession::Shutdown() {
    if (m_ShutDown) return;
    m_ShutDown = true;
    if (Engine::Current() && StoryManager::HasInstance()) StoryManager::DisposeInstance();
    UILog::ClearLog();
    TextManager::DisposeInstance();
    AssetBundleSetting::Reset();
    LocalizationSettings::Reset();
}

}  // namespace Quillmoth
