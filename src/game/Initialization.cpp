#include "game/Initialization.h"

#include "platform/touch.h"

#include "app/AppDataObserver.h"
#include "app/AssetBundleSetting.h"
#include "app/CommonOverlays.h"
#include "app/Constants.h"
#include "app/GameManager.h"
#include "app/GameTickSource.h"
#include "app/OverlaySupport.h"
#include "app/PoolManager.h"
#include "content/BundleManager.h"
#include "content/LocalizationSettings.h"
#include "content/PacketManager.h"
#include "content/TextManager.h"
#include "data/DataManager.h"
#include "data/TableManager.h"
#include "data/client/ActiveUserTracker.h"
#include "data/client/FirebaseManager.h"
#include "data/client/NetworkManager.h"
#include "game/BackendPump.h"
#include "game/BackendSetting.h"
#include "game/GameBackend.h"
#include "game/GameComponents.h"
#include "game/GameSeams.h"
#include "meta/AdjustManager.h"
#include "meta/FacebookManager.h"
#include "meta/PrivacyManager.h"
#include "meta/SdkSetting.h"
#include "meta/UITitle.h"
#include "platform/SDebug.h"
#include "platform/Seam.h"
#include "presentation/SoundManager.h"
#include "shop/AppLovinManager.h"
#include "story/SelectSupport.h"
#include "story/StoryManager.h"
#include "story/VNTools.h"

namespace Quillmoth {

void Initialization::Start() {
    RegisterGameComponents();
    GameSeams::Install();
    // 1. the screen manager
    GameManager::Instance()->Initialization(kTAG::UIRoot, 720.0f, 1280.0f, ScreenOrientation::Portrait);
    // 2. the pool
    PoolManager::Instance()->Initialization(kTAG::UIRoot);
    // 3. what restarts repeat
    DefaultInit();
    m_State = kSTATE::Configured;
    // 4. consent, then the cloud SDK, then the game
    PrivacyManager::Instance()->Initialization();
    m_State = kSTATE::WaitingForConsent;
    Ref<Initialization> self(this);
    PrivacyManager::Instance()->CheckPrivacyConsent([self] {
        if (Initialization* s = self.Get()) s->InitFirebaseAndStartGame();
    });
}

void Initialization::DefaultInit() {
    TextManager::Instance()->LoadLocalTextFile("Scripts/STRING_LOCAL", true);
    DataManager* data = DataManager::Instance();
    data->LoadDefaultResources();
    // The player's state reads the application tick, tells the screens through the observer, and
    // picks the notices of the current language; the tables come from the scripts bundle.
    static GameTickSource s_Tick;
    static AppDataObserver s_Observer;
    data->SetTickSource(&s_Tick);
    data->SetObserver(&s_Observer);
    data->SetLanguageSource([] { return TextManager::Instance()->LanguageName(); });
    // (from where the story reads: the bundles unless a story manager reads the built-in resources).
    TableManager::Instance()->SetSheetSource([](const std::string& path) {
        const bool builtIn = StoryManager::IsResourcesMode();
        return VNTools::LoadScriptText(
            path, builtIn ? VNTools::kRESOURCE_PATH::ResourcesFolder : VNTools::kRESOURCE_PATH::AseetBundle);
    });
    PoolManager* pools = PoolManager::Instance();
    pools->Create<UIToast>(Constants::kPREFAB_UI_COMMON_TOAST, 1);
    pools->Create<UIPopUp>(Constants::kPREFAB_UI_POPUP, 1);
    pools->Create<UITouchEffect>(Constants::kPREFAB_UI_COMMON_TOUCH_EFFECT, 1);
    GameManager::Instance()->SetTouchEffectType(std::type_index(typeid(UITouchEffect)));
}

void Initialization::InitFirebaseAndStartGame() {
    m_State = kSTATE::WaitingForCloud;
    Ref<Initialization> self(this);
    FirebaseManager::Instance()->CheckAndFixDependenciesAsync([self](bool success) {
        if (!success)
            SDebug::LogWarning("the cloud SDK is not ready; the title screen handles sign-in failures");
        Initialization* s = self.Get();
        if (!s) return;
        FirebaseManager* firebase = FirebaseManager::Instance();
        const BackendSetting setting =
            GameBackend::Current() ? GameBackend::Current()->Setting() : BackendSetting::Load();
        firebase->SetWebClientId(setting.WEB_CLIENT_ID);
        firebase->SetLanguageSource(
            [] {
                std::vector<std::string> names;
                for (const auto& language : LocalizationSettings::Instance().m_List)
                    names.push_back(language.m_Language);
                return names;
            },
            [] { return LocalizationSettings::GetCurrentLanguage(); });
        firebase->Initialization();
        s->StartGame();
    });
}

void Initialization::StartGame() {
    FacebookManager::Instance()->Initialization(SdkSetting::Load().FACEBOOK_APP_ID);
    AdjustManager::Instance()->Initialization();
    // The advertisement manager exists from here (it follows the ad-removal flag); its SDK starts
    // after sign-in.
    AppLovinManager::Instance();
    SoundManager* sound = SoundManager::Instance();
    sound->SetAudioSourceTags(kTAG::AudioSourceForBGM, kTAG::AudioSourceForEffect,
                              kTAG::AudioSourceForStoryEffect);
    sound->SetRootPaths("Sounds/BGM/", "Sounds/SFX/");
    sound->Initialization();
    const SettingData& settings = DataManager::Instance()->GetSettingData();
    sound->SetBGMVolume(settings.BGM_VOLUMN);
    sound->SetSFXVolume(settings.SFX_VOLUMN);
    PoolManager::Instance()->Create<UIAssetDirection>(Constants::kPREFAB_UI_COMMON_ASSET_DIRECTION, 1);
    // The request layer finds the backend's callable client (Seam<CloudConnection>) and the sign-in
    // (FirebaseManager) by itself; the activity stamp runs from here for the whole run.
    NetworkManager::Instance();
    if (m_SignInListener < 0) {
        Ref<Initialization> self(this);
        m_SignInListener = NetworkManager::OnNotifyTitle.Add([self](Enum note) {
            if (Initialization* s = self.Get()) s->OnSignIn(note);
        });
    }
    ActiveUserTracker::Instance();
    // Plain web transfers (bundles, notice pictures) share the backend's transport and its pump.
    PacketManager::SetHttpClient(GameBackend::Current() ? GameBackend::Current()->Http() : nullptr);
    GameManager* gm = GameManager::Instance();
    gm->Push<UINetworkProgress>(Constants::kPREFAB_UI_COMMON_NETWORK_PROGRESS);
    gm->Push<UITitle>(Constants::kPREFAB_UI_TITLE);
    gm->Notify<UITitle>(UITitle::kNOTIFY::CheckValidClient);
    m_State = kSTATE::Started;
}

Initialization::~Initialization() {
    if (m_SignInListener >= 0) NetworkManager::OnNotifyTitle.Remove(m_SignInListener);
}

void Initialization::OnSignIn(Enum note) {
    if (EnumCast<NetworkManager::kTITLE_NOTIFY>(note) != NetworkManager::kTITLE_NOTIFY::SignInSuccess) return;
    if (m_AdsStarted) return;
    m_AdsStarted = true;
    AppLovinManager::Instance()->Initialization();
}

void Initialization::ReStart() {
    m_AdsStarted = false;  // the advertisement manager is made again
    Ref<Initialization> self(this);
    GameManager::Instance()->Clear([self] {
        SoundManager::DisposeInstance();
        PoolManager::Instance()->Clear();
        BundleManager::DisposeInstance();
        DataManager::DisposeInstance();
        StoryManager::DisposeInstance();
        AppLovinManager::DisposeInstance();
        ActiveUserTracker::DisposeInstance();
        AssetBundleSetting::Reset();
        OverlaySupport::Reset();
        SelectSupport::Reset();
        GameSeams::Reinstall();
        if (Initialization* s = self.Get()) {
            s->DefaultInit();
            s->StartGame();
        }
    });
}

Node* BuildGameScene(Scene& scene) {
    RegisterGameComponents();
    GameSeams::Install();
    // Pictures the game keeps in memory: a story step shows a background, up to a few characters
    // and an illustration, each a few megabytes; what is not shown is released first.
    if (Engine* e = Engine::Current()) e->GetTextures().SetBudgetBytes(kTEXTURE_BUDGET_BYTES);
    // Touches reach buttons from the first frame (the title, a choice on an episode's first record).
    UIEventSystem::Ensure(scene);
    // The backend's answers are taken up every frame.
    BackendPump::Ensure(scene);
    Node* root = scene.CreateNode("UIRoot");
    root->SetTag("UIRoot");
    root->SetSurviveRestart(true);
    Node* camera = root->CreateChild("MainCamera");
    camera->SetTag("MainCamera");
    Camera* cam = camera->AddComponent<Camera>();
    cam->SetDepth(-1);  // the story is drawn below the interface
    for (const char* tag : {"AudioSourceForBGM", "AudioSourceForEffect", "AudioSourceForStoryEffect"}) {
        scene.CreateNode(tag)->SetTag(tag);
    }
    Node* init = scene.CreateNode("Initialization");
    init->SetTag("Initialization");
    init->AddComponent<Initialization>();
    return root;
}

}  // namespace Quillmoth
