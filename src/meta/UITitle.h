// UITitle.h: the title screen.
//
// Start-up pushes it and asks it to check the client (CheckValidClient). Until the title's sign-in
// flow exists, it answers that check by showing its layout.
// Thread rule: main thread only.
#pragma once

#include "app/SObject.h"

namespace Quillmoth {

class UITitle : public SLayer {
public:
    const char* ClassName() const override { return "UITitle"; }
    QM_NESTED_ENUM(kNOTIFY, CheckValidClient = 0)

    void Notify(Enum value) override;
    int ValidationRequests() const { return m_ValidationRequests; }

private:
    int m_ValidationRequests = 0;  // how often CheckValidClient arrived
};

}  // namespace Quillmoth
