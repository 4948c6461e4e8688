// The development content folder: exact lengths for GET and HEAD, and no way out of the folder.
#include <fstream>

#include <gtest/gtest.h>

#include "ServerTestSupport.h"

namespace Quillmoth::Test {
namespace {

TEST(ContentFolderTest, ServesFilesExactlyAndNothingOutsideTheFolder) {
    const std::string root = MakeTempDir();
    // The served folder sits one level below root, so secret.txt is a real file that a path
    // climbing out with .. would reach.
    const std::string content = root + "/content";
    std::filesystem::create_directories(content + "/AOS/3");
    // The streams are temporaries that close at the end of their statements, so the files are
    // complete before the server starts.
    std::ofstream(content + "/AOS/3/BundleData.json") << R"({"MANIFEST_NAME":"AOS","TOTAL_SIZE":5})";
    std::ofstream(content + "/AOS/3/bg", std::ios::binary) << std::string(70000, 'z');
    std::ofstream(content + "/.hidden") << "no";
    std::ofstream(root + "/secret.txt") << "outside";
    // The link's own path stays inside the folder and only its target lies outside, so looking for
    // .. in the request cannot catch it.
    std::filesystem::create_symlink(root + "/secret.txt", content + "/AOS/3/link");
    TestServer server([&](ServerConfig& c) { c.contentDir = content; });

    const HttpAnswer get = Request(server.Port(), "GET", "/content/AOS/3/bg");
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.body.size(), 70000u);
    EXPECT_EQ(get.headers.at("Content-Length"), "70000");
    EXPECT_EQ(get.headers.count("Content-Encoding"), 0u);
    EXPECT_NE(get.headers.at("Cache-Control").find("immutable"), std::string::npos);
    const HttpAnswer head = Request(server.Port(), "HEAD", "/content/AOS/3/bg");
    EXPECT_EQ(head.status, 200);
    // HEAD must announce the same 70000 as GET although its own body is empty.
    EXPECT_EQ(head.headers.at("Content-Length"), "70000");
    EXPECT_TRUE(head.body.empty());
    const HttpAnswer manifest = Request(server.Port(), "GET", "/content/AOS/3/BundleData.json");
    EXPECT_EQ(manifest.headers.at("Content-Type"), "application/json");
    EXPECT_EQ(manifest.headers.at("Cache-Control"), "no-cache");
    EXPECT_FALSE(manifest.headers.at("ETag").empty());

    // The list mixes plain, percent-encoded and backslash forms, a NUL, a broken escape, a
    // directory and a missing file; the shared 404 does not tell a forbidden path from an absent
    // one.
    for (const char* path :
         {"/content/../secret.txt", "/content/AOS/../../secret.txt", "/content/%2e%2e/secret.txt",
          "/content/AOS%2f..%2f..%2fsecret.txt", "/content/.hidden", "/content/AOS/3/link", "/content/AOS/3",
          "/content/AOS/3/missing", "/content//etc/passwd", "/content/AOS\\3\\bg", "/content/AOS/3/bg%00.png",
          "/content/%zz"}) {
        const HttpAnswer a = Request(server.Port(), "GET", path);
        EXPECT_EQ(a.status, 404) << path;
        EXPECT_EQ(a.body.find("outside"), std::string::npos) << path;
    }
    // GET served this same path with 200, so the 405 is due to the method alone.
    EXPECT_EQ(Request(server.Port(), "POST", "/content/AOS/3/bg").status, 405);
    std::filesystem::remove_all(root);
}

TEST(ContentFolderTest, HealthAndMetrics) {
    TestServer server;
    EXPECT_EQ(Request(server.Port(), "GET", "/healthz").json()["status"], "ok");
    // This one sign-up on a fresh server has to come before the metrics are read; it makes the
    // counter below exactly 1.
    server.SignUp();
    const HttpAnswer m = Request(server.Port(), "GET", "/metrics");
    EXPECT_NE(m.body.find("quillmoth_requests_total{route=\"identity:signUp\",code=\"200\"} 1"),
              std::string::npos)
        << m.body;
    EXPECT_NE(m.body.find("quillmoth_store_commits_total"), std::string::npos);
}

}  // namespace
}  // namespace Quillmoth::Test
