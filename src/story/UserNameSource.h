// UserNameSource.h: where the dialogue box takes the player's name from (UIScript::UserName). The
// player's user data belongs to the layers that hold the server state, so the composition root (or
// a test, through UIScript::SetUserNameProvider) installs the source as Seam<UserNameSource>
// (platform/Seam.h); without one the dialogue box uses its default (UIScript.h).
// Thread rule: main thread only.
#pragma once

#include <string>

namespace Quillmoth {

// The names a line may show for "{0}".
struct UserNames {
    std::string NAME;       // the player's name
    std::string PREV_NAME;  // the name before the last change, used while NAME is empty
};

class UserNameSource {
public:
    virtual ~UserNameSource() = default;
    virtual UserNames Names() = 0;
};

}  // namespace Quillmoth
