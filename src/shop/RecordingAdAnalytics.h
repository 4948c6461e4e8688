// RecordingAdAnalytics.h: an AdAnalytics that keeps what it is told, in order, and writes each report
// to the log (the build's analytics service reads no advertisement events yet).
// Thread rule: main thread only.
#pragma once

#include <string>
#include <vector>

#include "shop/AdAnalytics.h"

namespace Quillmoth {

class RecordingAdAnalytics : public AdAnalytics {
public:
    struct Entry {
        std::string kind;    // "Impression", "Button" or "AdsClick"
        std::string name;    // event name, button name or outcome
        double revenue = 0;  // Impression only
    };
    void Impression(const std::string& eventName, double revenue) override;
    void Button(const std::string& name) override;
    void AdsClick(const std::string& outcome) override;
    const std::vector<Entry>& Entries() const { return m_Entries; }

private:
    std::vector<Entry> m_Entries;  // every report, in order
};

}  // namespace Quillmoth
