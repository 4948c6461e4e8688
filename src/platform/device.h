// device.h: facts about the device and the few things the game asks of it.
//
// Screen size in pixels, model, system language (as a language name: "English", "Korean",
// "Spanish", "Russian", ...), culture name ("en-US"), platform name, application version, the
// persistent data folder; opening a link, opening the mail composer with a mailto link, keeping the
// screen awake. The desktop device reads the environment and opens links with xdg-open; the headless
// device holds values a test sets and records what was opened.
// Thread rule: main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/geometry.h"

namespace Quillmoth {

class Device {
public:
    virtual ~Device() = default;

    Vec2 ScreenSizePixels() const { return m_ScreenSize; }
    void SetScreenSizePixels(Vec2 size) { m_ScreenSize = size; }
    const std::string& Model() const { return m_Model; }
    const std::string& SystemLanguage() const { return m_SystemLanguage; }
    const std::string& CultureName() const { return m_CultureName; }
    const std::string& PlatformName() const { return m_PlatformName; }
    const std::string& AppVersion() const { return m_AppVersion; }
    const std::string& DataFolder() const { return m_DataFolder; }
    bool KeepScreenAwake() const { return m_KeepScreenAwake; }
    virtual void SetKeepScreenAwake(bool keepAwake) { m_KeepScreenAwake = keepAwake; }

    // Asks the system to open a link; false when it could not be handed over.
    virtual bool OpenURL(const std::string& url) = 0;
    // Opens the mail composer with a "mailto:" link; false when it could not be handed over.
    virtual bool OpenMail(const std::string& mailtoLink) { return OpenURL(mailtoLink); }

    // The language name for a POSIX locale or culture ("ko_KR.UTF-8", "ru-RU" -> "Korean",
    // "Russian"); "English" for an unknown or empty one.
    static std::string LanguageNameFromLocale(const std::string& locale);
    // "ko_KR.UTF-8" -> "ko-KR"; "en-US" for an empty or "C"/"POSIX" locale.
    static std::string CultureNameFromLocale(const std::string& locale);

protected:
    Vec2 m_ScreenSize{720.0f, 1280.0f};  // pixels
    std::string m_Model = "Desktop";     // device model
    std::string m_SystemLanguage = "English";
    std::string m_CultureName = "en-US";
    std::string m_PlatformName = "Linux";
    std::string m_AppVersion = "0.1.0";
    std::string m_DataFolder;        // persistent data folder, created when the device is made
    bool m_KeepScreenAwake = false;  // the screen never dims while true
};

// The real device on a Linux desktop: facts from the environment, links through xdg-open.
class DesktopDevice : public Device {
public:
    // `dataFolder`: where to keep data ("" : $XDG_DATA_HOME/quillmoth or ~/.local/share/quillmoth).
    explicit DesktopDevice(std::string dataFolder = {});
    bool OpenURL(const std::string& url) override;
};

// The headless device: fixed, settable facts; a fresh temporary data folder removed at destruction;
// links are recorded, never opened.
class HeadlessDevice : public Device {
public:
    HeadlessDevice();
    ~HeadlessDevice() override;
    HeadlessDevice(const HeadlessDevice&) = delete;  // the copy would delete the folder in use
    HeadlessDevice& operator=(const HeadlessDevice&) = delete;
    bool OpenURL(const std::string& url) override;

    void SetModel(std::string v) { m_Model = std::move(v); }
    void SetSystemLanguage(std::string v) { m_SystemLanguage = std::move(v); }
    void SetCultureName(std::string v) { m_CultureName = std::move(v); }
    void SetPlatformName(std::string v) { m_PlatformName = std::move(v); }
    void SetAppVersion(std::string v) { m_AppVersion = std::move(v); }
    // Keeps the temporary data folder after destruction (to look at it after a run).
    void KeepDataFolder(bool keep) { m_KeepFolder = keep; }
    const std::vector<std::string>& OpenedLinks() const { return m_Opened; }

private:
    std::vector<std::string> m_Opened;  // every link asked for, in order
    bool m_KeepFolder = false;          // see KeepDataFolder
};

}  // namespace Quillmoth
