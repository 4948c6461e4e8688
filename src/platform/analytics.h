// analytics.h: the analytics service: events with typed parameters, and the consent flags.
//
// Phones put the cloud SDK's analytics behind it; the desktop and the tests record the calls
// (platform/local/LocalAnalytics.h). The composition root installs one as Seam<Analytics>
// (platform/Seam.h); without one, events go nowhere.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace Quillmoth {

using AnalyticsValue = std::variant<int64_t, double, std::string>;

struct AnalyticsParam {
    std::string name;
    AnalyticsValue value;
};

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) = 0;
    // Analytics storage and advertising storage consent: granted or denied.
    virtual void SetConsent(bool analyticsStorage, bool adStorage) = 0;
};

}  // namespace Quillmoth
