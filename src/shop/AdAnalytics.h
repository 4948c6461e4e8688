// AdAnalytics.h: where the advertisements report to analytics: paid impressions (with the event
// names of AppLovinManager and the impression's revenue), the ad button's press and the outcome of a
// rewarded request by name. The composition root installs the implementation as Seam<AdAnalytics>
// (platform/Seam.h); without one nothing is reported.
// Thread rule: main thread only.
#pragma once

#include <string>

namespace Quillmoth {

class AdAnalytics {
public:
    virtual ~AdAnalytics() = default;
    // A paid impression: "IS_Impression" or "RV_Impression" with its revenue.
    virtual void Impression(const std::string& eventName, double revenue) = 0;
    // A button that starts a video was pressed (its name, e.g. "Ad_Shop").
    virtual void Button(const std::string& name) = 0;
    // The outcome of a rewarded request, by its name ("Rewarded", "Cancel", ...).
    virtual void AdsClick(const std::string& outcome) = 0;
};

}  // namespace Quillmoth
