#include "content/TextInitializer.h"

#include "content/TextManager.h"
#include "platform/layout.h"
#include "platform/log.h"

namespace Quillmoth {

void TextInitializer::BindFields(FieldBinder& binder) {
    binder.Field("label", m_Label);
    binder.Field("textCode", m_TextCode);
    binder.Field("textType", m_Type);  // "type" names the component class
}

void TextInitializer::Awake() {
    Label* label = m_Label.Get();
    if (!label && GetNode()) label = GetNode()->GetComponent<Label>();
    if (label) {
        TextManager* texts = TextManager::Instance();
        const std::string& text =
            m_Type == kTYPE::Local ? texts->GetLocalText(m_TextCode) : texts->GetBundleText(m_TextCode);
        // Without the table (a tool that renders templates, a broken install) the template's own text
        // stays rather than an empty label; the content check fails on a code the tables lack.
        if (!text.empty()) label->SetText(text);
    } else {
        Log::Warning(std::string("TextInitializer on \"") + (GetNode() ? GetNode()->Name() : "") +
                     "\" has no label to fill (text " + std::to_string(m_TextCode) + ")");
    }
    Destroy();
}

}  // namespace Quillmoth
