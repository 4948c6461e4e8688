// LocalAnalytics.h: the desktop's analytics (platform/analytics.h): every event and consent change
// is recorded in order (for tests and tools) and named in the log.
// Thread rule: main thread only.
#pragma once

#include <vector>

#include "platform/analytics.h"

namespace Quillmoth {

class LocalAnalytics : public Analytics {
public:
    struct Event {
        std::string name;
        std::vector<AnalyticsParam> params;
    };

    void LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) override;
    void SetConsent(bool analyticsStorage, bool adStorage) override;

    const std::vector<Event>& Events() const { return m_Events; }
    bool AnalyticsStorage() const { return m_AnalyticsStorage; }
    bool AdStorage() const { return m_AdStorage; }

private:
    std::vector<Event> m_Events;  // every event logged, in order
    bool m_AnalyticsStorage = false;
    bool m_AdStorage = false;
};

}  // namespace Quillmoth
