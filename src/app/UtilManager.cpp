/*
 * Gathers small helpers: pure calculations on times, sizes and text, and thin calls into the
 * engine and its device. OpenURL is the one that keeps state between calls, holding a callback and
 * a listener id until focus returns. SendToMail builds its link through BuildMailLink, which
 * relies on EscapeURL.
 */
#include "app/UtilManager.h"

#include <algorithm>
#include <cmath>

#include "app/GameManager.h"
#include "app/TimeExtension.h"

namespace Quillmoth {

bool UtilManager::IsValidTime(int64_t stdt, int64_t curTime, int64_t eddt) {
    // Only the pair 0, 0 means no limit. A single 0 is an ordinary bound: stdt 100 with eddt 0
    // rejects every time.
    if (stdt == 0 && eddt == 0) return true;
    return stdt <= curTime && curTime <= eddt;
}

double UtilManager::GetRemainTime(int64_t curTime, int64_t compareDT) {
    const int64_t a = TimeExtension::ParseToLocalEpoch(TimeExtension::ParseToLocalTime(curTime));
    const int64_t b = TimeExtension::ParseToLocalEpoch(TimeExtension::ParseToLocalTime(compareDT));
    // Dividing as double keeps the fraction: a difference of 1500 gives 1.5 seconds, and -1500
    // gives -1.5.
    return static_cast<double>(b - a) / 1000.0;
}

bool UtilManager::IsDifferentDay(int64_t curTime, int64_t compareDT) {
    if (compareDT == 0) return true;
    const DateTime a = TimeExtension::ParseToLocalTime(curTime);
    const DateTime b = TimeExtension::ParseToLocalTime(compareDT);
    // Compares dates, not elapsed time: 23:59 and 00:01 two minutes later count as different days.
    return a.year != b.year || a.month != b.month || a.day != b.day;
}

Vec2 UtilManager::FixedToMaxSize(int maxWidth, int maxHeight, int currentWidth, int currentHeight) {
    if (currentWidth <= maxWidth && currentHeight <= maxHeight) {
        return {static_cast<float>(currentWidth), static_cast<float>(currentHeight)};
    }
    // Reached only when one side is too large; a zero or negative other side would spoil the
    // ratios below.
    if (currentWidth <= 0 || currentHeight <= 0) return {0.0f, 0.0f};
    // The smaller ratio makes both sides fit: 400x100 into 200x100 gives min(0.5, 1) = 0.5, so
    // 200x50.
    const float k =
        std::min(static_cast<float>(maxWidth) / currentWidth, static_cast<float>(maxHeight) / currentHeight);
    return {currentWidth * k, currentHeight * k};
}

std::string UtilManager::EscapeURL(const std::string& url) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size() * 3);
    // Unsigned bytes keep the shift below within the 16 hex digits; the byte 0xC3 becomes %C3.
    for (unsigned char c : url) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;  // a space is already %20: nothing is ever written as "+"
}

void UtilManager::OpenURL(const std::string& path, std::function<void()> resumeCallback) {
    // A second call before focus returns replaces the waiting callback, even with none, and reuses
    // the listener already registered.
    m_OpenURLCallback = std::move(resumeCallback);
    if (m_OpenURLCallback && m_FocusListener == 0) {
        m_FocusListener = GameManager::OnApplicationFocusEvent.Add([this](bool hasFocus) {
            if (!hasFocus) return;
            GameManager::OnApplicationFocusEvent.Remove(m_FocusListener);
            m_FocusListener = 0;
            // The listener id and callback are cleared before the callback runs, so it may call
            // OpenURL again and register afresh.
            auto callback = std::move(m_OpenURLCallback);
            m_OpenURLCallback = nullptr;
            if (callback) callback();
        });
    }
    Engine::Current()->GetDevice().OpenURL(path);
}

std::string UtilManager::BuildMailLink(const std::string& emailAddress, const std::string& subject,
                                       const std::string& body, const std::string& uuid,
                                       const std::string& loginType, int bundleVer) {
    Device& d = Engine::Current()->GetDevice();
    std::string full;
    full += "<br>\n-------------------------------------";
    full += "<br>\nID : " + uuid;
    full += "<br>\nDEVICE MODEL : " + d.Model();
    full += "<br>\nVERSION : " + d.AppVersion();
    full += "<br>\nBUNDLE VERSION : " + std::to_string(bundleVer);
    full += "<br>\nPLATFORM : " + d.PlatformName();
    full += "<br>\nLOGIN : " + loginType;
    full += "<br>\n-------------------------------------<br>\n";
    full += body;
    // Escaping stops an "&" in the text from ending its field: "A&B" travels as "A%26B".
    return "mailto:" + emailAddress + "?subject=" + EscapeURL(subject) + "&body=" + EscapeURL(full);
}

void UtilManager::SendToMail(const std::string& emailAddress, const std::string& subject,
                             const std::string& body, const std::string& uuid, const std::string& loginType,
                             int bundleVer) {
    Engine::Current()->GetDevice().OpenMail(
        BuildMailLink(emailAddress, subject, body, uuid, loginType, bundleVer));
}

void UtilManager::Vibrator() {
    // The vibration bridge of the phone; the desktop has no vibrator and only notes the call.
    SDebug::Log("vibrate: 200 ms at amplitude 65");
}

void UtilManager::KillApp() {
    Engine::Current()->Quit();
}

Vec3 UtilManager::ScreenToWorldPoint(Vec2 pixels) const {
    Engine* e = Engine::Current();
    const Vec2 design = ScreenToDesign(pixels, e->GetDevice().ScreenSizePixels());
    // Scale stays 1 without a manager or root, or when the root's x scale is 0, which avoids
    // dividing by zero. The x scale serves both axes: design x 180 at scale 0.5 gives 360.
    float scale = 1.0f;
    if (GameManager::HasInstance()) {
        if (Node* root = GameManager::Instance()->GetUIRoot(); root && root->LossyScale().x != 0.0f) {
            scale = root->LossyScale().x;
        }
    }
    return {design.x / scale, design.y / scale, 0.0f};
}

Vec3 UtilManager::ClampPositionWithScreenSize(Vec3 p) const {
    // With the default 720x1560 the limits are +-360 and +-780, so x 400 becomes 360.
    // ScreenMaxSize must not be negative, since std::clamp needs its low bound no greater than its
    // high one.
    const float hx = ScreenMaxSize.x * 0.5f, hy = ScreenMaxSize.y * 0.5f;
    return {std::clamp(p.x, -hx, hx), std::clamp(p.y, -hy, hy), p.z};
}

}  // namespace Quillmoth
