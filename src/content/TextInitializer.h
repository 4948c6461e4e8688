// TextInitializer.h: fills a label from a text table when the label is created.
//
// Placed beside a label in a template: when the template is built it sets the label's text to
// GetLocalText(m_TextCode) (type Local) or GetBundleText(m_TextCode) (type Bundle), then removes
// itself. A code the table lacks leaves the template's text. Every text a template shows the player
// as written comes through one of these (the content check fails on one that does not).
// Template fields: "label" (the label's node path; the label on its own node when empty),
// "textCode" (the text id), "textType" ("Local" or "Bundle"; default Bundle).
// Thread rule: main thread only.
#pragma once

#include "platform/SObject.h"
#include "platform/enum.h"
#include "platform/label.h"

namespace Quillmoth {

class TextInitializer : public SObject {
public:
    QM_NESTED_ENUM(kTYPE, Local = 0, Bundle = 1)

    const char* ClassName() const override { return "TextInitializer"; }
    void BindFields(FieldBinder& binder) override;

    void SetLabel(Label* label) { m_Label = label; }
    void SetTextCode(int code) { m_TextCode = code; }
    void SetType(kTYPE type) { m_Type = type; }

protected:
    void Awake() override;

private:
    Ref<Label> m_Label;            // the label to fill; the one on this node when empty
    int m_TextCode = 0;            // the text id
    kTYPE m_Type = kTYPE::Bundle;  // which table the text comes from
};

}  // namespace Quillmoth
