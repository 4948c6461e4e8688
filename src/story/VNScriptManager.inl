// VNScriptManager.inl: the script player's operations (included by VNScriptManager.h).
#pragma once

namespace Quillmoth {

// ==== records ======================================================================================

template <class TClass>
void VNScriptManager<TClass>::SetListOfStoryData(std::vector<VNStoryData> list) {
    m_ListOfStoryData = std::move(list);
    RebuildIndex();
    ++m_ChainId;  // callbacks of a chain over the old list must not touch the new one
}

template <class TClass>
void VNScriptManager<TClass>::RebuildIndex() {
    m_IndexOf.clear();
    m_LastIndex = 0;
    for (size_t i = 0; i < m_ListOfStoryData.size(); ++i) {
        const int index = m_ListOfStoryData[i].INDEX;
        m_IndexOf.emplace(index, i);  // the first record of an INDEX wins
        m_LastIndex = std::max(m_LastIndex, index);
    }
}

template <class TClass>
VNStoryData* VNScriptManager<TClass>::TryGetStoryData(int index) {
    auto it = m_IndexOf.find(index);
    return it == m_IndexOf.end() ? nullptr : &m_ListOfStoryData[it->second];
}

template <class TClass>
void VNScriptManager<TClass>::SetLayers(UIBaseBackground* bg, UIBaseCharacter* ch, UIBaseScreenEffect* fx,
                                        UIBaseIllust* il, UIBaseScript* sc, UIBaseSelect* se) {
    m_Background = bg;
    m_Character = ch;
    m_ScreenEffect = fx;
    m_Illust = il;
    m_Script = sc;
    m_Select = se;
}

template <class TClass>
void VNScriptManager<TClass>::Notify(kNOTIFY value) {
    m_ResourcePath = value == kNOTIFY::UseResourcesFolder ? VNTools::kRESOURCE_PATH::ResourcesFolder
                                                          : VNTools::kRESOURCE_PATH::AseetBundle;
}

// ==== reset and disposal ===========================================================================

template <class TClass>
void VNScriptManager<TClass>::DisposeState() {
    SetAuto(kAUTO::None);
    m_Index = 0;
    m_State = kSTATE::None;
    m_SelectType = 0;
    // Pictures decoded for records that will not come now are ordinary unused ones again.
    if (Engine* engine = Engine::Current()) engine->GetTextures().DropPrefetched();
}

template <class TClass>
void VNScriptManager<TClass>::Hide() {
    auto hide = [](auto& ref) {
        if (auto* l = ref.Get()) l->Hide();
    };
    hide(m_Background);
    hide(m_Character);
    hide(m_ScreenEffect);
    hide(m_Illust);
    hide(m_Debug);
    hide(m_Select);
    hide(m_Script);
    hide(m_Chatting);
    hide(m_Inference);
    hide(m_Reward);
}

template <class TClass>
void VNScriptManager<TClass>::DisposeObject() {
    DisposeState();
    if (GameManager::HasInstance()) {
        GameManager* gm = GameManager::Instance();
        auto pop = [gm](auto& ref) {
            if (auto* l = ref.Get()) gm->Pop(l);
            ref.Reset();
        };
        pop(m_Background);
        pop(m_Character);
        pop(m_ScreenEffect);
        pop(m_Illust);
        pop(m_Debug);
        pop(m_Select);
        pop(m_Script);
        pop(m_Chatting);
        pop(m_Inference);
        pop(m_Reward);
    }
    m_ListOfStoryData.clear();
    m_ListOfSelectData.clear();
    m_ListOfInferenceData.clear();
    RebuildIndex();
    SingletonGameObject<TClass>::DisposeObject();
}

// ==== playing ======================================================================================

template <class TClass>
void VNScriptManager<TClass>::Play(kSCRIPT_TYPE type) {
    Engine::Current()->GetInput().ResetPending();
    m_EscapeType = VNStoryData::kESCAPE::None;
    m_Index = 0;
    m_State = kSTATE::Talk;
    m_ScriptType = type;
    MoveToNext(1, false);
    OnPlay();
}

template <class TClass>
bool VNScriptManager<TClass>::MoveToNext(int nextIndex, bool isSkip) {
    if (OnEscape()) return false;
    const int prev = m_Index;
    m_Index = nextIndex;
    VNStoryData* data = TryGetStoryData(m_Index);
    if (!data) return false;
    if (m_State == kSTATE::SelectTalk) {
        VNStoryData* prevData = TryGetStoryData(prev);
        const int b = prevData ? prevData->SCRIPT.SELECT_TYPE : 0;
        if (b == 0) {
            m_SelectType = data->SCRIPT.SELECT_TYPE;  // entering a branch, or still in the common part
        } else if (b == data->SCRIPT.SELECT_TYPE) {
            m_SelectType = b;  // the branch goes on
        } else {
            // The branch being read has ended: pass over the other options' branches.
            while (data->SCRIPT.SELECT_TYPE != 0) {
                m_Index += 1;
                data = TryGetStoryData(m_Index);
                if (!data) return false;
            }
            m_SelectType = 0;
            m_State = kSTATE::Talk;
        }
    }
    m_EscapeType = data->ESCAPE;
    UpdateData(*data, isSkip);
    return true;
}

template <class TClass>
bool VNScriptManager<TClass>::MoveToSelect(int currentIndex, int nextIndex) {
    m_State = kSTATE::SelectTalk;
    VNStoryData* cur = TryGetStoryData(currentIndex);
    VNStoryData* next = TryGetStoryData(nextIndex);
    if (!cur || !next) return false;
    if (cur->SCRIPT.SELECT_TYPE != 0 && cur->SCRIPT.SELECT_TYPE != next->SCRIPT.SELECT_TYPE) {
        for (;;) {
            VNStoryData* d = TryGetStoryData(nextIndex);
            if (!d) return false;
            if (d->SCRIPT.SELECT_TYPE == 0) break;
            ++nextIndex;
        }
        m_SelectType = 0;
        m_State = kSTATE::Talk;
    }
    return MoveToNext(nextIndex, false);
}

template <class TClass>
std::function<void()> VNScriptManager<TClass>::ChainStep(uint64_t chain, std::function<void()> step) {
    Ref<VNScriptManager<TClass>> self(this);
    return [self, chain, step = std::move(step)]() {
        VNScriptManager<TClass>* s = self.Get();
        if (!s || s->m_ChainId != chain) return;
        step();
    };
}

template <class TClass>
void VNScriptManager<TClass>::UpdateData(VNStoryData& data, bool isSkip) {
    const uint64_t chain = ++m_ChainId;
    VNStoryData* d = &data;
    UpdateToNext();
    PlayBGM(d->SOUND);
    if (!isSkip) {
        PlayEffect(d->SOUND);
        if (d->VIB != 0 && m_Vibration) UtilManager::Instance()->Vibrator();
    }
    if (m_ChainId != chain) return;  // an override started another record
    HideUI();
    if (d->SELECT.GROUP_CODE != 0) m_State = kSTATE::Select;
    auto E = ChainStep(chain, [this, d] { UpdateAfterScript(*d); });
    auto D = ChainStep(chain, [this, d, isSkip, E] {
        if (m_ScriptType == kSCRIPT_TYPE::Chatting)
            UpdateChatting(d->SCRIPT, E);
        else if (m_ScriptType == kSCRIPT_TYPE::Script)
            UpdateScript(d->SCRIPT, isSkip, E);
    });
    auto C = ChainStep(chain, [this, d, D] { UpdateIllust(d->ILLUST, D); });
    auto B = ChainStep(chain, [this, d, C] {
        UpdateScreenEffect(d->SCREEN_EFFECT);
        UpdateCharacter(d->CHARACTER, d->SCRIPT.NAME_CODE, C);
    });
    auto A = ChainStep(chain, [this, d, B] { UpdateDebug(*d, B); });
    UpdateBackground(d->BG, A);
    // While this record is read, the pictures of the next ones are decoded ahead (not while
    // skipping, when records pass faster than pictures decode).
    if (!isSkip && m_ChainId == chain) PrefetchAhead(m_Index);
}

template <class TClass>
void VNScriptManager<TClass>::PrefetchAhead(int index) {
    SpriteManager* sprites = SpriteManager::Instance();
    const VNStoryData* current = TryGetStoryData(index);
    if (!sprites || !current) return;
    // The records that will follow, as MoveToNext walks them: at the end of the branch being read,
    // the other options' branches are passed over.
    int branch = current->SCRIPT.SELECT_TYPE;
    int next = index;
    for (int k = 0; k < kPREFETCH_RECORDS; ++k) {
        const VNStoryData* d = TryGetStoryData(++next);
        if (branch != 0) {
            while (d && d->SCRIPT.SELECT_TYPE != 0 && d->SCRIPT.SELECT_TYPE != branch)
                d = TryGetStoryData(++next);
        }
        if (!d) break;
        branch = d->SCRIPT.SELECT_TYPE;
        sprites->PrefetchRecordPictures(*d);
    }
}

template <class TClass>
void VNScriptManager<TClass>::UpdateAfterScript(VNStoryData& data) {
    UpdateSelect(data.SELECT);
    UpdateInference(data.INFERENCE);
    UpdateReward(data.REWARD);
}

// ==== hand-over ====================================================================================

template <class TClass>
void VNScriptManager<TClass>::UpdateBackground(VNBackgroundData& data, std::function<void()> endCallback) {
    UIBaseBackground* l = m_Background.Get();
    if (!l) {
        if (endCallback) endCallback();
        return;
    }
    if (m_Auto != kAUTO::None && data.DURATION == kLIMITED_DURATION) data.DURATION = kDEFAULT_DURATION;
    l->UpdateUI(data, std::move(endCallback));
}

template <class TClass>
void VNScriptManager<TClass>::UpdateScreenEffect(VNScreenData& data) {
    UIBaseScreenEffect* l = m_ScreenEffect.Get();
    if (!l) return;
    if (m_Auto != kAUTO::None && data.DURATION == kLIMITED_DURATION) data.DURATION = kDEFAULT_DURATION;
    l->UpdateUI(data);
}

template <class TClass>
void VNScriptManager<TClass>::UpdateCharacter(std::vector<VNCharacterData>& list, int nameCode,
                                              std::function<void()> endCallback) {
    UIBaseCharacter* l = m_Character.Get();
    if (!l) {
        if (endCallback) endCallback();
        return;
    }
    l->UpdateUI(list, nameCode, std::move(endCallback));
}

template <class TClass>
void VNScriptManager<TClass>::UpdateIllust(std::vector<VNIllustData>& list,
                                           std::function<void()> endCallback) {
    UIBaseIllust* l = m_Illust.Get();
    if (!l) {
        if (endCallback) endCallback();
        return;
    }
    if (m_Auto != kAUTO::None) {
        for (VNIllustData& i : list) {
            if (i.DURATION == kLIMITED_DURATION) i.DURATION = kDEFAULT_DURATION;
        }
    }
    l->UpdateUI(list, std::move(endCallback));
}

template <class TClass>
void VNScriptManager<TClass>::UpdateDebug(VNStoryData& data, std::function<void()> callback) {
    UIBaseVNDebug* l = m_Debug.Get();
    if (!l) {
        if (callback) callback();
        return;
    }
    l->UpdateUI(data, m_LastIndex, std::move(callback));
}

template <class TClass>
void VNScriptManager<TClass>::UpdateScript(VNScriptData& data, bool isSkip,
                                           std::function<void()> endCallback) {
    UIBaseScript* l = m_Script.Get();
    if (!l) {
        if (endCallback) endCallback();
        return;
    }
    l->UpdateUI(data, isSkip, std::move(endCallback));
}

template <class TClass>
void VNScriptManager<TClass>::UpdateChatting(VNScriptData& data, std::function<void()> endCallback) {
    UIBaseChatting* l = m_Chatting.Get();
    if (!l) {
        if (endCallback) endCallback();
        return;
    }
    l->UpdateUI(data, std::move(endCallback));
}

template <class TClass>
void VNScriptManager<TClass>::UpdateSelect(const VNStorySelectData& data) {
    UIBaseSelect* l = m_Select.Get();
    if (!l || data.GROUP_CODE == 0 || m_ListOfSelectData.empty()) return;
    std::vector<VNSelectData> options;
    for (const VNSelectData& o : m_ListOfSelectData) {
        if (o.GROUP_CODE == data.GROUP_CODE) options.push_back(o);
    }
    l->UpdateUI(options, data.TIME_LIMIT);
}

template <class TClass>
void VNScriptManager<TClass>::UpdateInference(const VNStoryInferenceData& data) {
    UIBaseInference* l = m_Inference.Get();
    if (!l || data.GROUP_CODE == 0 || m_ListOfInferenceData.empty()) return;
    std::vector<VNInferenceData> spots;
    for (const VNInferenceData& s : m_ListOfInferenceData) {
        if (s.GROUP_CODE == data.GROUP_CODE) spots.push_back(s);
    }
    l->UpdateUI(data.IMAGE_NAME, spots);
}

template <class TClass>
void VNScriptManager<TClass>::UpdateReward(const VNRewardData& data) {
    UIBaseReward* l = m_Reward.Get();
    if (!l || data.IsEmpty()) return;
    l->UpdateUI(data);
}

template <class TClass>
void VNScriptManager<TClass>::HideUI() {
    if (auto* l = m_Character.Get()) l->Hide();
    if (auto* l = m_Illust.Get()) l->Hide();
    if (auto* l = m_Script.Get()) l->Hide();
    if (auto* l = m_Chatting.Get()) l->Hide();
}

// ==== directions ===================================================================================

template <class TClass>
bool VNScriptManager<TClass>::IsEnableDirection() const {
    auto on = [](const auto& ref) {
        const auto* l = ref.Get();
        return l && l->IsEnableDirection();
    };
    return on(m_Background) || on(m_ScreenEffect) || on(m_Character) || on(m_Illust) || on(m_Select) ||
           on(m_Script) || on(m_Chatting) || on(m_Inference) || on(m_Reward);
}

template <class TClass>
uint64_t VNScriptManager<TClass>::DirectionSignature() const {
    uint64_t bits = 0;
    int k = 0;
    auto on = [&](const auto& ref) {
        const auto* l = ref.Get();
        if (l && l->IsEnableDirection()) bits |= (1u << k);
        ++k;
    };
    on(m_Background);
    on(m_ScreenEffect);
    on(m_Character);
    on(m_Illust);
    on(m_Select);
    on(m_Script);
    on(m_Chatting);
    on(m_Inference);
    on(m_Reward);
    return (m_ChainId << 16) | bits;
}

template <class TClass>
bool VNScriptManager<TClass>::FinishDirection() {
    auto on = [](auto& ref) {
        auto* l = ref.Get();
        return l && l->IsEnableDirection();
    };
    if (on(m_Background)) {
        m_Background->FinishDirection();
        return false;
    }
    if (on(m_ScreenEffect)) m_ScreenEffect->FinishDirection();
    if (on(m_Character)) {
        m_Character->FinishDirection();
        return false;
    }
    if (on(m_Illust)) {
        m_Illust->FinishDirection();
        return false;
    }
    if (on(m_Script)) m_Script->FinishDirection();
    if (on(m_Chatting)) m_Chatting->FinishDirection();
    return true;
}

// ==== merging, skipping, resuming ==================================================================

template <class TClass>
bool VNScriptManager<TClass>::CheckFollowingData(VNStoryData& src, VNStoryData& dst, bool /*isSkip*/) {
    if (!src.SOUND.BGM.empty()) dst.SOUND.BGM = src.SOUND.BGM;
    if (!src.SOUND.SFX.empty()) dst.SOUND.SFX = src.SOUND.SFX;
    if (!src.BG.IMAGE_NAME.empty()) dst.BG = src.BG;
    dst.INDEX = src.INDEX;
    dst.ILLUST = src.ILLUST;
    dst.SCRIPT = src.SCRIPT;
    dst.SCREEN_EFFECT = src.SCREEN_EFFECT;
    dst.SELECT = src.SELECT;
    dst.CHARACTER = src.CHARACTER;
    dst.INFERENCE = src.INFERENCE;
    dst.REWARD = src.REWARD;
    return true;
}

template <class TClass>
void VNScriptManager<TClass>::Skip() {
    if (m_State == kSTATE::Select) return;
    VNStoryData* cur = TryGetStoryData(m_Index);
    if (m_Index >= m_LastIndex || !cur) return;
    if (cur->ESCAPE != VNStoryData::kESCAPE::None || cur->INFERENCE.GROUP_CODE != 0 || !cur->REWARD.IsEmpty())
        return;
    const int startMark = cur->SCRIPT.SELECT_TYPE;
    auto acc = std::make_unique<VNStoryData>();
    while (m_EscapeType == VNStoryData::kESCAPE::None) {
        m_Index += 1;
        VNStoryData* rec = TryGetStoryData(m_Index);
        if (!rec) break;
        m_EscapeType = rec->ESCAPE;
        if (m_State == kSTATE::SelectTalk) {
            bool ok = CheckFollowingData(*rec, *acc, true);
            VNStoryData* last = rec;
            bool leaveAll = false;
            // Read on through the branch (a first record in the common part has ended it already).
            if (rec->SCRIPT.SELECT_TYPE != 0) {
                while (m_EscapeType == VNStoryData::kESCAPE::None) {
                    m_Index += 1;
                    VNStoryData* r = TryGetStoryData(m_Index);
                    if (!r) {
                        leaveAll = true;
                        break;
                    }
                    last = r;
                    const int mark = r->SCRIPT.SELECT_TYPE;
                    if (mark != 0 && mark != startMark) continue;  // another option's branch
                    ok = CheckFollowingData(*r, *acc, true) && ok;
                    m_EscapeType = r->ESCAPE;
                    if (mark == 0) break;
                }
            }
            if (leaveAll) break;
            if (last->SELECT.GROUP_CODE != 0) break;
            m_State = kSTATE::Talk;
            if (m_EscapeType != VNStoryData::kESCAPE::None || !ok) break;
            continue;
        }
        const bool ok = CheckFollowingData(*rec, *acc, true);
        if (rec->INFERENCE.GROUP_CODE != 0 || !rec->REWARD.IsEmpty() || rec->SELECT.GROUP_CODE != 0 || !ok)
            break;
    }
    m_Index = std::min(m_Index, m_LastIndex);
    m_Merged = std::move(acc);
    PlayEffect(m_Merged->SOUND);
    if (m_Merged->VIB != 0 && m_Vibration) UtilManager::Instance()->Vibrator();
    UpdateData(*m_Merged, true);
}

template <class TClass>
void VNScriptManager<TClass>::PlayFollowing(int index, const std::vector<int>* selectedGroups,
                                            kSCRIPT_TYPE type) {
    m_EscapeType = VNStoryData::kESCAPE::None;
    m_Index = index;
    m_ScriptType = type;
    VNStoryData* target = TryGetStoryData(index);
    if (!target) {
        m_Index = 0;
        OnPlay();
        return;
    }
    m_State = target->SCRIPT.SELECT_TYPE != 0 ? kSTATE::SelectTalk : kSTATE::Talk;
    auto acc = std::make_unique<VNStoryData>();
    for (int i = 1; i <= m_Index; ++i) {
        VNStoryData* rec = TryGetStoryData(i);
        if (!rec) continue;
        m_EscapeType = rec->ESCAPE;
        CheckFollowingData(*rec, *acc, false);
        if (!selectedGroups || rec->SELECT.GROUP_CODE == 0) continue;
        for (const VNSelectData& option : m_ListOfSelectData) {
            if (option.GROUP_CODE != rec->SELECT.GROUP_CODE) continue;
            if (std::find(selectedGroups->begin(), selectedGroups->end(), option.SELECT_INDEX) ==
                selectedGroups->end()) {
                continue;
            }
            int j = option.BUTTON_INDEX;
            VNStoryData* caption = TryGetStoryData(j);
            const int mark = caption ? caption->SCRIPT.SELECT_TYPE : 0;
            while (j + 1 <= m_Index && m_EscapeType == VNStoryData::kESCAPE::None) {
                ++j;
                VNStoryData* r = TryGetStoryData(j);
                if (!r) continue;
                if (r->SCRIPT.SELECT_TYPE == 0) {  // the common part: merged, and the branch ends
                    CheckFollowingData(*r, *acc, false);
                    m_EscapeType = r->ESCAPE;
                    break;
                }
                if (r->SCRIPT.SELECT_TYPE == mark) {
                    CheckFollowingData(*r, *acc, false);
                    m_EscapeType = r->ESCAPE;
                }
            }
            i = std::max(i, j);
        }
    }
    m_Merged = std::move(acc);
    UpdateData(*m_Merged, false);
    OnPlay();
}

// ==== taps and automatic play ======================================================================

template <class TClass>
void VNScriptManager<TClass>::Update() {
    if (m_State != kSTATE::Talk && m_State != kSTATE::SelectTalk) return;
    if (m_Auto != kAUTO::None) return;
    const Input& in = Engine::Current()->GetInput();
    if (in.PointerDown() && !OnTouchIgnore()) {
        m_IsTouch = true;
        m_PrevTouchPos = Vec3(in.PointerPosition());
    }
    // A keyboard reads on as a tap does; not while a tap is held, which would read on twice.
    if ((in.GetKeyDown(Key::Space) || in.GetKeyDown(Key::Return)) && !in.PointerHeld() && !m_IsTouch) {
        m_IsKeyTap = !OnKeyIgnore();
    }
}

template <class TClass>
void VNScriptManager<TClass>::ReadOn() {
    if (IsEnableDirection()) {
        FinishDirection();
    } else if (!MoveToNext(m_Index + 1, false)) {
        FinishEpisode(m_EscapeType, false);
    }
}

template <class TClass>
void VNScriptManager<TClass>::LateUpdate() {
    if (m_State != kSTATE::Talk && m_State != kSTATE::SelectTalk) return;
    if (m_Auto != kAUTO::None) {
        if (!OnTouchIgnore() && !IsEnableDirection()) {
            if (!MoveToNext(m_Index + 1, false)) SetAuto(kAUTO::None);
        }
        return;
    }
    if (m_IsKeyTap) {
        m_IsKeyTap = false;
        if (!OnKeyIgnore()) ReadOn();
        return;
    }
    if (!m_IsTouch) return;
    const Input& in = Engine::Current()->GetInput();
    if (in.PointerHeld() && std::fabs(in.PointerPosition().x - m_PrevTouchPos.x) >= kTAP_CANCEL_PIXELS) {
        m_IsTouch = false;  // a horizontal drag; a vertical one still counts
        return;
    }
    if (!in.PointerUp()) return;
    m_IsTouch = false;
    if (OnTouchIgnore()) return;
    ReadOn();
}

}  // namespace Quillmoth
