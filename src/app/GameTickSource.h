// GameTickSource.h: the application tick (GameManager) as the data layer's server clock reads it:
// seconds since the server record was fetched, growing with frame time and with the time spent in
// the background when focus returns.
// Thread rule: main thread only.
#pragma once

#include "app/GameManager.h"
#include "data/ServerClock.h"

namespace Quillmoth {

class GameTickSource final : public TickSource {
public:
    double TickSeconds() const override {
        return GameManager::HasInstance() ? static_cast<double>(GameManager::Instance()->GetTick()) : 0.0;
    }
};

}  // namespace Quillmoth
