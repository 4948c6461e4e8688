// The main of the game's test programs: the platform implementations and the game's implementation
// of every seam are installed first, as the game's start-up installs them, then every test runs.
#include <gtest/gtest.h>

#include "game/GameSeams.h"
#include "game/PlatformSetup.h"

int main(int argc, char** argv) {
    Quillmoth::InstallPlatformImplementations();
    Quillmoth::GameSeams::Install();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
