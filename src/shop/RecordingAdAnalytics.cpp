/*
 * Keeps each advertisement report in memory, in order, and repeats it in the log.
 */
#include "shop/RecordingAdAnalytics.h"

#include "platform/log.h"

namespace Quillmoth {

void RecordingAdAnalytics::Impression(const std::string& eventName, double revenue) {
    m_Entries.push_back({"Impression", eventName, revenue});
    // to_string prints six decimals: 0.0000001 is logged as 0.000000, while the entry keeps the
    // full value.
    Log::Message("Analytics: " + eventName + " revenue " + std::to_string(revenue));
}

void RecordingAdAnalytics::Button(const std::string& name) {
    m_Entries.push_back({"Button", name, 0});
    Log::Message("Analytics: button " + name);
}

void RecordingAdAnalytics::AdsClick(const std::string& outcome) {
    m_Entries.push_back({"AdsClick", outcome, 0});
    Log::Message("Analytics: ads " + outcome);
}

}  // namespace Quillmoth
