// --platform: platform records stored and served from the start, checked as an upload is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ServerTestSupport.h"
#include "TestStore.h"

namespace Quillmoth::Test {
namespace {

std::string WriteRecord(const std::string& dir, const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
}

constexpr const char* kRECORD =
    R"({"ESSENTIAL_VERSION": 71, "REVIEW_VERSION": 0, "URL": "https://example.org/app",
    "VERSION": {"1.71": {"VERSION_CODE": 71, "SERVER_VERSION": 1, "BUNDLE_VERSION": 2, "STATE": "Release"}}})";

TEST(PlatformFileTest, ARecordNamedAtStartIsServed) {
    const std::string dir = MakeTempDir();
    const std::string file = WriteRecord(dir, "AOS.json", kRECORD);
    {
        TestServer server([&](ServerConfig& c) { c.platformFiles["AOS"] = file; });
        const Json served =
            server.Raw("onGetServerData", R"({"data":""})", {{"Content-Type", "application/json"}}).result();
        ASSERT_TRUE(served.contains("PLATFORM")) << served.dump();
        const Json& versions = served["PLATFORM"]["AOS"]["VERSION"];
        ASSERT_EQ(versions.size(), 1u) << served.dump();
        EXPECT_EQ(versions[0]["BUNDLE_VERSION"], 2);
    }
    std::filesystem::remove_all(dir);
}

TEST(PlatformFileTest, AnUnusableRecordStopsTheStartNamingTheFile) {
    const std::string dir = MakeTempDir();
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"not JSON", "{"},
        {"an unknown table set", R"({"ESSENTIAL_VERSION": 71, "REVIEW_VERSION": 0, "URL": "u",
            "VERSION": {"1.71": {"VERSION_CODE": 71, "SERVER_VERSION": 9, "BUNDLE_VERSION": 1, "STATE": "Release"}}})"},
        {"no entry for this build",
         R"({"ESSENTIAL_VERSION": 71, "REVIEW_VERSION": 0, "URL": "u", "VERSION": {}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = WriteRecord(dir, "bad.json", c.text);
        ServerConfig config;
        config.listenPort = 0;
        config.dataDir = MakeTempDir();
        config.projectId = TestServer::kProject;
        config.apiKey = TestServer::kApiKey;
        config.tableDirs = SampleTableDirs();
        config.durable = false;
        config.platformFiles["AOS"] = file;
        std::string error;
        ASSERT_TRUE(UseTestStore(config, error)) << error;
        ASSERT_TRUE(config.Finish(error)) << error;
        {
            ServerApp app(config);
            EXPECT_FALSE(app.Start(error));
            EXPECT_NE(error.find(file), std::string::npos) << error;
        }
        std::filesystem::remove_all(config.dataDir);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Quillmoth::Test
