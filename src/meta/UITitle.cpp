#include "meta/UITitle.h"

namespace Quillmoth {

void UITitle::Notify(Enum value) {
    auto v = ParseMessage<kNOTIFY>(value, "UITitle");
    if (!v) return;
    switch (*v) {
        case kNOTIFY::CheckValidClient:
            ++m_ValidationRequests;
            Show();
            break;
    }
}

}  // namespace Quillmoth
