// DataTestSupport.h: what the data tests share: the sample tables, a log capture, a recording
// observer, and comparison of a player's state with the expected parts of its sign-in form.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/DataObserver.h"
#include "data/PlayerState.h"
#include "data/TableSet.h"
#include "platform/log.h"

namespace Quillmoth::DataTest {

inline std::optional<std::string> ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The sample game's tables (gamedata/), read as the game and the server read them.
inline const TableSet& SampleTables() {
    static const TableSet tables = [] {
        TableSet t;
        t.Load(
            [](const std::string& path) {
                return ReadText(std::string(QM_SOURCE_DIR) + "/gamedata/" + path + ".json");
            },
            TableSet::AllSheets(), false);
        return t;
    }();
    return tables;
}

inline Json J(const char* text) {
    Json j = ParseJson(text);
    EXPECT_FALSE(j.is_discarded()) << text;
    return j;
}

// Collects warnings while alive.
class LogCapture {
public:
    LogCapture() {
        m_Old = Log::SetSink([this](LogLevel level, std::string_view text) {
            if (level >= LogLevel::Warning) warnings.emplace_back(text);
        });
    }
    ~LogCapture() { Log::SetSink(m_Old); }
    bool Has(std::string_view part) const {
        for (const std::string& w : warnings) {
            if (w.find(part) != std::string::npos) return true;
        }
        return false;
    }
    std::vector<std::string> warnings;

private:
    Log::Sink m_Old;
};

// Counts every call.
struct RecordingObserver : DataObserver {
    int cash = 0, hint = 0, ticket = 0, purchases = 0, mailChecks = 0;
    std::vector<bool> adFree;
    std::vector<int> shopPrompts;
    void UpdateCash() override { ++cash; }
    void UpdateHint() override { ++hint; }
    void UpdateTicket() override { ++ticket; }
    void OnAdRemoveChanged(bool v) override { adFree.push_back(v); }
    void OnPurchaseHistoryChanged() override { ++purchases; }
    void CheckNewMail() override { ++mailChecks; }
    void ShowShopPrompt(int code) override { shopPrompts.push_back(code); }
};

// Expects every key of `expected` in `actual`: compared whole, except the top level and the
// "STORY" and "SHARE" objects, whose keys are compared one by one (so a case names only the
// collections it is about, and each named collection must match exactly).
inline void ExpectParts(const Json& actual, const Json& expected, const std::string& where = "",
                        int depth = 0) {
    for (const auto& [key, value] : expected.items()) {
        const std::string path = where.empty() ? key : where + "." + key;
        ASSERT_TRUE(actual.contains(key)) << path << " is missing in " << actual.dump();
        const bool descend = depth == 0 && (key == "STORY" || key == "SHARE");
        if (descend) {
            ExpectParts(actual[key], value, path, depth + 1);
        } else {
            EXPECT_EQ(actual[key], value) << path;
        }
    }
}

}  // namespace Quillmoth::DataTest
