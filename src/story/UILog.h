// UILog.h: the story log: every line shown in the episode, by record index.
//
// The class-wide list is filled by the dialogue box for every line it shows and by the story
// manager for every record merged while skipping or resuming. The first line stored for an index
// stays; insertion order is kept. The log screen itself lists these lines.
// Thread rule: main thread only.
#pragma once

#include <utility>
#include <vector>

#include "app/SObject.h"
#include "story/VNStoryData.h"

namespace Quillmoth {

class UILog : public SLayer {
public:
    const char* ClassName() const override { return "UILog"; }

    // Adds the line under `index` unless that index is present already.
    static void AddLog(int index, const VNScriptData& data);
    static const std::vector<std::pair<int, VNScriptData>>& Lines() { return s_Lines; }
    static void ClearLog() { s_Lines.clear(); }

private:
    static inline std::vector<std::pair<int, VNScriptData>> s_Lines;  // (record index, line), in order
};

}  // namespace Quillmoth
