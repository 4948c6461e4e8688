// GameCloudConnection.h: the game's Seam<CloudConnection> (data/client/CloudConnection.h): the
// clients of the current backend (GameBackend::Current()), none while there is none or it has not
// started.
// Thread rule: main thread only.
#pragma once

#include "data/client/CloudConnection.h"

namespace Quillmoth {

class GameCloudConnection : public CloudConnection {
public:
    AuthClient* Auth() override;
    AuthSession* Session() override;
    FunctionsClient* Functions() override;
    std::string AccountFile() override;
};

}  // namespace Quillmoth
