// UtilManager.h: small services every screen uses: finding tagged objects, JSON lists of records,
// validity windows of timestamps, day changes, sizes, links, support mail, touch picking, vibration.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/ResourceManager.h"
#include "platform/SDebug.h"
#include "platform/SingletonObject.h"
#include "platform/animation.h"
#include "platform/record.h"
#include "platform/touch.h"

namespace Quillmoth {

class UtilManager : public SingletonObject<UtilManager> {
public:
    static constexpr const char* kANDROID_API_LEVEL_CLASS = "android/os/Build$VERSION";
    static constexpr const char* kANDROID_API_LEVEL_CLASS_FIELD_NAME = "SDK_INT";
    static constexpr const char* kANDROID_API_LEVEL_CLASS_FIELD_SIG = "I";

    Vec2 ScreenMaxSize{720.0f, 1560.0f};  // bounds of touch sparks, design units

    // The T component of the active object with that tag (the member's name), or none.
    template <class T>
    T* FindObject(Enum tag) const {
        return FindObject<T>(std::string(tag.Name()));
    }
    template <class T>
    T* FindObject(const std::string& tag) const {
        Node* n = Engine::Current()->GetScene().FindWithTag(tag);
        return n ? n->GetComponent<T>() : nullptr;
    }

    // A JSON array of objects, each into a new record, in order (see record.h for the field rules).
    template <Record T>
    std::vector<T> ParseToJsonData(const std::string& json, const std::string& source = "JSON text") const {
        const Json j = ParseJson(json);
        if (j.is_discarded()) {
            SDebug::LogWarning(source + " is not JSON");
            return {};
        }
        RecordIssues issues;
        auto list = ReadRecordList<T>(j, issues);
        LogRecordIssues(source, RecordName<T>(), issues);
        return list;
    }
    template <Record T>
    std::vector<T> ParseToResourceJson(const std::string& path) const {
        auto text = ResourceManager::Instance()->LoadResourceJson(path);
        if (!text || text->empty()) return {};
        return ParseToJsonData<T>(*text, path);
    }
    template <Record T>
    std::vector<T> ParseToBundleJson(Enum bundle, const std::string& path) const {
        auto text = ResourceManager::Instance()->LoadBundleJson(bundle, path);
        if (!text || text->empty()) return {};
        return ParseToJsonData<T>(*text, path);
    }

    // True when both bounds are 0; otherwise exactly when stdt <= curTime <= eddt.
    static bool IsValidTime(int64_t stdt, int64_t curTime, int64_t eddt);
    // Seconds from curTime to compareDT (negative when past).
    static double GetRemainTime(int64_t curTime, int64_t compareDT);
    // True when compareDT is 0, or the two moments fall on different local calendar days.
    static bool IsDifferentDay(int64_t curTime, int64_t compareDT);
    // The size unchanged when it fits both limits; else scaled uniformly to fit.
    static Vec2 FixedToMaxSize(int maxWidth, int maxHeight, int currentWidth, int currentHeight);
    // URL-escapes the text, with spaces as %20 (never "+").
    static std::string EscapeURL(const std::string& url);

    // The T component of the object under the current touch (the top-most touch area), or none.
    template <class T>
    T* GetTouchObject() const {
        Engine* e = Engine::Current();
        const Vec2 design =
            ScreenToDesign(e->GetInput().PointerPosition(), e->GetDevice().ScreenSizePixels());
        UIEventSystem* events = UIEventSystem::Ensure(e->GetScene());
        TouchArea* area = events->Raycast(design);
        return area ? area->GetNode()->template GetComponent<T>() : nullptr;
    }

    // The findIndex-th clip (state) of an animation, counting from 1; none when it has fewer.
    static const AnimationClip* GetAnimationState(const Animation* animation, int findIndex) {
        if (!animation || findIndex < 1) return nullptr;
        return animation->ClipAt(static_cast<size_t>(findIndex - 1));
    }

    // Asks the device to open a link; `resumeCallback` runs once on the next return to the game.
    void OpenURL(const std::string& path, std::function<void()> resumeCallback = nullptr);
    // Opens the mail composer to support, with the device facts appended to the body.
    void SendToMail(const std::string& emailAddress, const std::string& subject, const std::string& body,
                    const std::string& uuid, const std::string& loginType, int bundleVer);
    // The link SendToMail opens (for tests and the settings screen).
    static std::string BuildMailLink(const std::string& emailAddress, const std::string& subject,
                                     const std::string& body, const std::string& uuid,
                                     const std::string& loginType, int bundleVer);
    // One vibration of 200 milliseconds at amplitude 65.
    void Vibrator();
    void KillApp();
    // Android's API level; 0 where there is none (the desktop).
    int GetAndoridAPILevel() const { return 0; }

    // A screen point in pixels to the UI plane: through the UI camera, divided by the UI root's scale.
    Vec3 ScreenToWorldPoint(Vec2 pixels) const;
    // Clamped to +-ScreenMaxSize / 2.
    Vec3 ClampPositionWithScreenSize(Vec3 p) const;

private:
    std::function<void()> m_OpenURLCallback;  // runs when the game returns after opening a link
    int m_FocusListener = 0;                  // id of the focus listener while one waits
};

}  // namespace Quillmoth
