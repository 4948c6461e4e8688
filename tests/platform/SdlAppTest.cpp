// The window front end without a display: no window, and an error that names the way out, rather
// than a window nobody sees on a driver that draws nowhere.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/sdl/SdlApp.h"

using namespace Quillmoth;
using Quillmoth::Testing::LogCapture;

namespace {

// Sets (or, with none, unsets) environment variables for its life, and puts them back after.
class ScopedEnvironment {
public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        m_Saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment() {
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
};

}  // namespace

TEST(SdlApp, WithoutADisplayNoWindowOpensAndTheErrorNamesHeadlessAndAVirtualDisplay) {
    // Neither an X11 nor a Wayland display named, no driver asked for: refused before SDL's video
    // starts (which would print the Wayland library's own error line and find a driver that shows
    // nothing).
    ScopedEnvironment env;
    env.Set("SDL_VIDEODRIVER", nullptr);
    env.Set("WAYLAND_DISPLAY", nullptr);
    env.Set("XDG_RUNTIME_DIR", nullptr);
    env.Set("DISPLAY", nullptr);
    LogCapture log;
    SdlApp app("no display");
    EXPECT_FALSE(app.IsOpen());
    EXPECT_EQ(app.Run(5), 0) << "no frames without a window";
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("DISPLAY and WAYLAND_DISPLAY are not set"));
    EXPECT_TRUE(log.Contains("--headless"));
    EXPECT_TRUE(log.Contains("xvfb-run"));
}
