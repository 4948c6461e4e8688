// Answers and routes of the choice screens given one by one, for the choice tests (SelectServices).
#pragma once

#include <functional>

#include "app/OverlaySupport.h"
#include "story/SelectServices.h"
#include "story/SelectSupport.h"

namespace Quillmoth::Testing {

class ScriptedSelectServices final : public SelectServices {
public:
    struct Questions {
        std::function<bool(int selectIndex)> HasPurchaseSelect;  // bought in an earlier play
        std::function<bool(int itemCode)> IsObjectItem;          // item type Object
        std::function<int64_t(int itemCode)> GetItemQty;         // owned quantity
        std::function<bool(int selectIndex)> IsSelectedIndex;    // in the current direction's clear record
        std::function<bool()> IsCharacterPopupActive;            // the character popup shows
    };
    using Route = std::function<void(const VNSelectData& option, std::function<void()> onSuccess)>;

    // A question left empty has the neutral answer (the overlays' quantity for GetItemQty).
    void SetQuestions(Questions questions) { m_Questions = std::move(questions); }
    // Installs (or, with none, removes) the route of a path.
    void SetRoute(kSELECT_ROUTE route, Route handler) {
        m_Routes[static_cast<int>(route)] = std::move(handler);
    }

    bool HasPurchaseSelect(int i) override {
        return m_Questions.HasPurchaseSelect && m_Questions.HasPurchaseSelect(i);
    }
    bool IsObjectItem(int item) override {
        return m_Questions.IsObjectItem && m_Questions.IsObjectItem(item);
    }
    int64_t GetItemQty(int item) override {
        return m_Questions.GetItemQty ? m_Questions.GetItemQty(item) : OverlaySupport::GetItemQty(item);
    }
    bool IsSelectedIndex(int i) override {
        return m_Questions.IsSelectedIndex && m_Questions.IsSelectedIndex(i);
    }
    bool IsCharacterPopupActive() override {
        return m_Questions.IsCharacterPopupActive && m_Questions.IsCharacterPopupActive();
    }
    bool HasRoute(kSELECT_ROUTE route) override {
        return static_cast<bool>(m_Routes[static_cast<int>(route)]);
    }
    void Send(kSELECT_ROUTE route, const VNSelectData& option, std::function<void()> onSuccess) override {
        Route handler = m_Routes[static_cast<int>(route)];  // a copy: the route may replace itself
        if (handler) handler(option, std::move(onSuccess));
    }

private:
    Questions m_Questions;
    Route m_Routes[SelectSupport::kROUTE_COUNT] = {};
};

}  // namespace Quillmoth::Testing
