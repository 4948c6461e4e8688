// The content check on the static and server tables: the sample tables over a copy of gamedata/,
// with faults put in one at a time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "check/ContentCheck.h"
#include "platform/record.h"

namespace Quillmoth {
namespace {

namespace fs = std::filesystem;

// A test changes its copy of gamedata/ through Edit and then calls Run, which checks the tables as
// they are on disk at that moment. The tables in the source tree stay untouched.
class ContentCheckTables : public ::testing::Test {
protected:
    void SetUp() override {
        m_Folder =
            fs::temp_directory_path() / ("qm-tables-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_Folder);
        fs::copy(fs::path(QM_SOURCE_DIR) / "gamedata", m_Folder, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(m_Folder); }
    // Rewrites a table of the copy.
    void Edit(const std::string& path, const std::function<void(Json&)>& edit) {
        std::ifstream in(m_Folder / path);
        std::stringstream s;
        s << in.rdbuf();
        // The whole text has been read before the stream below truncates the same file. The table
        // is written back in compact form, so its layout changes but its rows keep their order.
        Json j = ParseJson(s.str());
        edit(j);
        std::ofstream(m_Folder / path) << j.dump();
    }
    std::vector<ContentFinding> Run() {
        // The edited copy comes first and the resource folder second, so the tables are taken from
        // the copy.
        return ContentCheck({m_Folder.string(), (fs::path(QM_SOURCE_DIR) / "resources").string()}).Run();
    }
    fs::path m_Folder;
};

TEST_F(ContentCheckTables, TheSampleTablesAreClean) {
    // Each finding becomes a failure of its own, so a broken sample table is reported with its
    // complete list of faults.
    for (const ContentFinding& f : Run())
        ADD_FAILURE() << f.Location() << ":" << f.index << ": " << f.message;
}

TEST_F(ContentCheckTables, FaultsAreReportedWithTheirFileRowAndKind) {
    // Five faults go into five different files and are checked in a single run. j[0] is the first
    // row by position; the findings name it by its own number, here 301.
    Edit("Scripts/SHOP.json", [](Json& j) { j[0]["REWARD"][0]["ITEM_CODE"] = 999; });
    // Text in a number field of the second row. The finding has index 0 and names the row by place
    // instead, counted from 1: \"element 2\".
    Edit("Scripts/ITEM.json", [](Json& j) { j[1]["ITEM_CODE"] = "hints"; });
    Edit("Scripts/MISSION.json", [](Json& j) { j[0]["MISSION_STRING"] = 77777; });
    Edit("server/EPISODE_SELECT.json", [](Json& j) { j[2]["GROUP_CODES"] = Json::array({301}); });
    fs::remove(m_Folder / "Scripts/TUTORIAL.json");
    struct Expected {
        const char* file;
        // The number of the row as the finding gives it, or 0 where the finding names no row
        // number.
        int index;
        ContentFinding::kKIND kind;
        const char* part;
    } expected[] = {
        {"Scripts/SHOP.json", 301, ContentFinding::kKIND::BadReference, "item 999 is not in Scripts/ITEM"},
        {"Scripts/ITEM.json", 0, ContentFinding::kKIND::BadField, "element 2, field ITEM_CODE"},
        {"Scripts/MISSION.json", 1, ContentFinding::kKIND::MissingText, "text 77777"},
        {"server/EPISODE_SELECT.json", 103, ContentFinding::kKIND::BadReference, "EPISODE_02"},
        {"Scripts/TUTORIAL.json", 0, ContentFinding::kKIND::BadFile, "is missing"},
    };
    const std::vector<ContentFinding> findings = Run();
    for (const Expected& e : expected) {
        bool found = false;
        for (const ContentFinding& f : findings) {
            // File, index, kind and a part of the message must belong to the same finding. Further
            // findings do not fail the test.
            found = found || (f.file == e.file && f.index == e.index && f.kind == e.kind &&
                              f.message.find(e.part) != std::string::npos);
        }
        EXPECT_TRUE(found) << e.file << ":" << e.index << " " << e.part;
    }
}

}  // namespace
}  // namespace Quillmoth
