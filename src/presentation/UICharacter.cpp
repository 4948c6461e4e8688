#include "presentation/UICharacter.h"

#include <algorithm>

#include "platform/Seam.h"
#include "presentation/StoryHost.h"

namespace Quillmoth {

void UICharacter::UpdateUI(std::vector<VNCharacterData>& list, int nameCode,
                           std::function<void()> endCallback) {
    // Read before the base runs: its end callback may already hand the next records around.
    const bool showsChar6 = std::any_of(list.begin(), list.end(),
                                        [](const VNCharacterData& d) { return d.CODE == kCHAR_6_CODE; });
    UIBaseCharacter::UpdateUI(list, nameCode, std::move(endCallback));
    if (showsChar6) {
        if (StoryHost* host = Seam<StoryHost>::Get()) host->OnChar6Shown();
    }
}

}  // namespace Quillmoth
