// VNScriptManager.h: the script player, generic over the game's story manager.
//
// The player steps through the records of one episode. For each record it starts the music and
// sound, hides the dialogue-bound layers and hands the record's parts along a fixed chain, each
// layer calling back when its direction ends: background -> (screen effect, not waited for) and
// characters -> illustration -> the line -> the choice, guessing game and reward. It reads taps
// (advance, or finish the running directions at once), runs automatic play, skips ahead to the next
// stop, enters and leaves choice branches, and rebuilds a record's screen from the records before it.
//
// Rules kept here (each has a test):
//  - Records are found by INDEX, never by position; when two records share an INDEX the first one in
//    the file wins, in every lookup.
//  - A chain callback that arrives after a newer record started, or after the record list changed,
//    does nothing: callbacks hold the chain's number and a weak handle to the player.
//  - A layer that was never attached is skipped and its part of the chain goes on at once.
// Thread rule: main thread only.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/GameManager.h"
#include "app/UtilManager.h"
#include "data/VNStoryData.h"
#include "platform/SingletonGameObject.h"
#include "presentation/SpriteManager.h"
#include "presentation/UIBaseBackground.h"
#include "presentation/UIBaseCharacter.h"
#include "presentation/UIBaseIllust.h"
#include "presentation/UIBaseScreenEffect.h"
#include "presentation/UIBaseVNLayer.h"
#include "story/UIBaseChatting.h"
#include "story/UIBaseInference.h"
#include "story/UIBaseReward.h"
#include "story/UIBaseScript.h"
#include "story/UIBaseSelect.h"
#include "story/UIBaseVNDebug.h"
#include "story/VNTools.h"

namespace Quillmoth {

QM_ENUM(kAUTO, None = 0, Fast = 1, Fast2x = 2)

template <class TClass>
class VNScriptManager : public SingletonGameObject<TClass> {
public:
    QM_NESTED_ENUM(kSTATE, None = 0, Talk = 1, Select = 2, SelectTalk = 3)
    QM_NESTED_ENUM(kSCRIPT_TYPE, None = 0, Script = 1, Chatting = 2)
    QM_NESTED_ENUM(kNOTIFY, UseAssetBundle = 0, UseResourcesFolder = 1)
    static constexpr float kLIMITED_DURATION = -1.0f;   // an effect that lasts until the player taps
    static constexpr float kDEFAULT_DURATION = 1.0f;    // what it lasts instead in automatic play
    static constexpr float kTAP_CANCEL_PIXELS = 10.0f;  // a horizontal drag this long is not a tap

    // ---- records
    void SetListOfStoryData(std::vector<VNStoryData> list);
    const std::vector<VNStoryData>& ListOfStoryData() const { return m_ListOfStoryData; }
    const std::vector<VNSelectData>& ListOfSelectData() const { return m_ListOfSelectData; }
    void SetSelectData(std::vector<VNSelectData> list) { m_ListOfSelectData = std::move(list); }
    // The first record with that INDEX, or none.
    VNStoryData* TryGetStoryData(int index);
    bool TryGetStoryData(int index, VNStoryData& out) {
        VNStoryData* d = TryGetStoryData(index);
        if (d) out = *d;
        return d != nullptr;
    }
    // The greatest INDEX of the episode (0 when there are no records).
    int LastIndex() const { return m_LastIndex; }
    std::string GetText(int index) {
        VNStoryData* d = TryGetStoryData(index);
        return d ? GetText(d->SCRIPT) : std::string();
    }

    // ---- attaching layers: push the layer, keep it, hide it, no direction
    // The picture layers go under the story camera (the node tagged "MainCamera"), whose zoom and
    // position move them and nothing else; the rest go under the UI root.
    template <class T>
    void OnBackgroundEvent(const std::string& path) {
        Attach<T>(path, m_Background, StoryCameraNode());
    }
    template <class T>
    void OnCharacterEvent(const std::string& path) {
        Attach<T>(path, m_Character, StoryCameraNode());
    }
    template <class T>
    void OnScreenEffectEvent(const std::string& path) {
        Attach<T>(path, m_ScreenEffect, StoryCameraNode());
    }
    template <class T>
    void OnIllustEvent(const std::string& path) {
        Attach<T>(path, m_Illust, StoryCameraNode());
    }
    template <class T>
    void OnScriptEvent(const std::string& path) {
        Attach<T>(path, m_Script);
    }
    template <class T>
    void OnChattingEvent(const std::string& path) {
        Attach<T>(path, m_Chatting);
    }
    template <class T>
    void OnSelectEvent(const std::string& path, std::vector<VNSelectData> list) {
        m_ListOfSelectData.clear();
        Attach<T>(path, m_Select);
        m_ListOfSelectData = std::move(list);
    }
    template <class T>
    void OnInferenceEvent(const std::string& path, std::vector<VNInferenceData> list) {
        m_ListOfInferenceData.clear();
        Attach<T>(path, m_Inference);
        m_ListOfInferenceData = std::move(list);
    }
    template <class T>
    void OnRewardEvent(const std::string& path) {
        Attach<T>(path, m_Reward);
    }
    template <class T>
    void OnDebug(const std::string& path) {
        GameManager::Instance()->Push<T>(path);
        m_Debug = GameManager::Instance()->GetObject<T>();
    }
    // Attaches layers that already exist (tests and tools that build their own layers).
    void SetLayers(UIBaseBackground* bg, UIBaseCharacter* ch, UIBaseScreenEffect* fx, UIBaseIllust* il,
                   UIBaseScript* sc, UIBaseSelect* se);

    // ---- playing
    void Play(kSCRIPT_TYPE type);
    virtual void PlayFollowing(int index, const std::vector<int>* selectedGroups, kSCRIPT_TYPE type);
    bool MoveToNext(bool isSkip) { return MoveToNext(m_Index + 1, isSkip); }
    virtual bool MoveToNext(int nextIndex, bool isSkip);
    virtual bool MoveToSelect(int currentIndex, int nextIndex);
    virtual void Skip();
    virtual void UpdateData(VNStoryData& data, bool isSkip);
    // Starts decoding the pictures of the records after `index` (see SpriteManager).
    void PrefetchAhead(int index);
    static constexpr int kPREFETCH_RECORDS = 2;  // records looked ahead
    virtual void UpdateAfterScript(VNStoryData& data);
    virtual bool IsEnableDirection() const;
    virtual bool FinishDirection();
    virtual void HideUI();
    // Which layers direct now, with the chain's number: equal before and after a finish call when
    // that call changed nothing.
    uint64_t DirectionSignature() const;

    // ---- hand-over to one layer
    void UpdateBackground(VNBackgroundData& data, std::function<void()> endCallback);
    void UpdateCharacter(std::vector<VNCharacterData>& list, int nameCode, std::function<void()> endCallback);
    void UpdateScreenEffect(VNScreenData& data);
    void UpdateIllust(std::vector<VNIllustData>& list, std::function<void()> endCallback);
    void UpdateDebug(VNStoryData& data, std::function<void()> callback);
    void UpdateScript(VNScriptData& data, bool isSkip, std::function<void()> endCallback);
    void UpdateChatting(VNScriptData& data, std::function<void()> endCallback);
    void UpdateSelect(const VNStorySelectData& data);
    void UpdateInference(const VNStoryInferenceData& data);
    void UpdateReward(const VNRewardData& data);

    // ---- overridable steps
    virtual void FinishEpisode(VNStoryData::kESCAPE /*escapeType*/, bool /*giveUp*/) {}
    virtual void PlayBGM(const VNSoundData& /*data*/) {}
    virtual void PlayEffect(const VNSoundData& /*data*/) {}
    virtual void UpdateToNext() {}
    virtual bool CheckFollowingData(VNStoryData& srcData, VNStoryData& dstData, bool isSkip);
    virtual bool OnTouchIgnore() { return false; }
    // Whether Space and Return, which read on as a tap does, are ignored now (a key has no position:
    // only whether the story is the screen in front counts).
    virtual bool OnKeyIgnore() { return false; }
    virtual bool OnEscape() const { return m_EscapeType != VNStoryData::kESCAPE::None; }
    virtual void OnPlay() { m_SelectType = 0; }
    virtual void OnChangedAuto() {}
    virtual std::string GetText(const VNScriptData& /*data*/) { return {}; }
    virtual void UpdateApplicationFocus(bool /*active*/) {}

    // ---- state
    kAUTO Auto() const { return m_Auto; }
    void SetAuto(kAUTO a) {
        m_Auto = a;
        OnChangedAuto();
    }
    bool Vibration() const { return m_Vibration; }
    void SetVibration(bool v) { m_Vibration = v; }
    kSTATE State() const { return m_State; }
    int GetCurrentIndex() const { return m_Index; }
    bool IsPlay() const { return m_State != kSTATE::None; }
    bool GetIsScriptDirection() const {
        UIBaseScript* s = m_Script.Get();
        return s && s->GetIsScriptDirection();
    }
    VNStoryData::kESCAPE EscapeType() const { return m_EscapeType; }
    int SelectType() const { return m_SelectType; }
    // UseResourcesFolder or UseAssetBundle: sets the resource mode.
    void Notify(kNOTIFY value);
    // Where the story reads scripts and pictures from: the content bundles (the shipped setting,
    // and the one of a new story manager) or the built-in resources.
    VNTools::kRESOURCE_PATH GetResourcePath() const { return m_ResourcePath; }
    void SetResourcePath(VNTools::kRESOURCE_PATH path) { m_ResourcePath = path; }

    void DisposeState();
    void Hide() override;
    void DisposeObject() override;

protected:
    void Update() override;      // early tap step
    void LateUpdate() override;  // late tap step and automatic play

    static Node* StoryCameraNode() { return Engine::Current()->GetScene().FindWithTag("MainCamera"); }
    template <class T, class F>
    void Attach(const std::string& path, Ref<F>& field, Node* parent = nullptr) {
        GameManager::Instance()->Push<T>(path, nullptr, parent);
        T* layer = GameManager::Instance()->GetObject<T>();
        field = layer;
        if (layer) {
            layer->Hide();
            layer->SetEnableDirection(false);
        }
    }
    // A callback of the current chain only: after a newer record or a new list it does nothing.
    std::function<void()> ChainStep(uint64_t chain, std::function<void()> step);
    void RebuildIndex();
    // What a tap does: finishes the running directions, or goes on to the next record.
    void ReadOn();

    std::vector<VNStoryData> m_ListOfStoryData;          // the episode's records
    std::vector<VNSelectData> m_ListOfSelectData;        // every choice option
    std::vector<VNInferenceData> m_ListOfInferenceData;  // every guessing-game hot spot
    Ref<UIBaseBackground> m_Background;
    Ref<UIBaseCharacter> m_Character;
    Ref<UIBaseScreenEffect> m_ScreenEffect;
    Ref<UIBaseIllust> m_Illust;
    Ref<UIBaseVNDebug> m_Debug;
    Ref<UIBaseSelect> m_Select;
    Ref<UIBaseScript> m_Script;
    Ref<UIBaseChatting> m_Chatting;
    Ref<UIBaseInference> m_Inference;
    Ref<UIBaseReward> m_Reward;
    VNStoryData::kESCAPE m_EscapeType = VNStoryData::kESCAPE::None;  // escape of the last record reached
    int m_Index = 0;                                 // INDEX of the current record; 0 before the first
    kSTATE m_State = kSTATE::None;                   // what the player is doing
    kSCRIPT_TYPE m_ScriptType = kSCRIPT_TYPE::None;  // where lines go
    kAUTO m_Auto = kAUTO::None;                      // automatic play
    bool m_IsTouch = false;                          // a tap is being held
    bool m_IsKeyTap = false;                         // Space or Return went down in this frame
    bool m_Vibration = true;                         // vibration allowed
    Vec3 m_PrevTouchPos;                             // pointer position when the tap began, pixels
    int m_SelectType = 0;                            // branch mark of the branch being read
    VNTools::kRESOURCE_PATH m_ResourcePath = VNTools::kRESOURCE_PATH::AseetBundle;  // the resource mode

private:
    std::unordered_map<int, size_t> m_IndexOf;  // INDEX -> position of its first record
    int m_LastIndex = 0;                        // greatest INDEX
    uint64_t m_ChainId = 0;                     // number of the current hand-over chain
    std::unique_ptr<VNStoryData> m_Merged;      // the record built by Skip or PlayFollowing
};

}  // namespace Quillmoth

#include "story/VNScriptManager.inl"
