/*
 * Logs each event's name and parameter count and keeps a copy with its parameters; a consent
 * change just overwrites the two flags.
 */
#include "platform/local/LocalAnalytics.h"

#include "platform/log.h"

namespace Quillmoth {

void LocalAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) {
    Log::Message("Analytics event " + name + " with " + std::to_string(params.size()) + " parameter(s)");
    m_Events.push_back({name, params});
}

void LocalAnalytics::SetConsent(bool analyticsStorage, bool adStorage) {
    m_AnalyticsStorage = analyticsStorage;
    m_AdStorage = adStorage;
}

}  // namespace Quillmoth
