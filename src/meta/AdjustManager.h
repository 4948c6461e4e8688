// AdjustManager.h: the attribution SDK as start-up sees it: started once, and recording that it
// was. The desktop has no such SDK; the call is kept so start-up runs the same everywhere.
// Thread rule: main thread only.
#pragma once

#include "platform/SingletonObject.h"

namespace Quillmoth {

class AdjustManager : public SingletonObject<AdjustManager> {
public:
    void Initialization();
    bool IsInitialized() const { return m_Initialized; }

private:
    bool m_Initialized = false;  // Initialization was called
};

}  // namespace Quillmoth
