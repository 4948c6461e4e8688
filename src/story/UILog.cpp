#include "story/UILog.h"

namespace Quillmoth {

void UILog::AddLog(int index, const VNScriptData& data) {
    for (const auto& [i, line] : s_Lines) {
        if (i == index) return;
    }
    s_Lines.emplace_back(index, data);
}

}  // namespace Quillmoth
