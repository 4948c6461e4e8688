// The callable envelope: the forms of "data", and every malformed request refused with the protocol's
// error and no change.
#include <gtest/gtest.h>

#include <boost/asio.hpp>

#include "ServerTestSupport.h"

namespace Quillmoth::Test {
namespace {

// The requests go out while the table below is being built, top to bottom, because a braced list
// is evaluated in order; the loop afterwards only judges stored answers.
TEST(CallableEnvelopeTest, FormsOfDataAndRefusals) {
    TestServer server;
    const auto p = server.SignUp();
    const auto other = server.SignUp();
    const std::string node = TestServer::Node(p, 1).dump();
    const std::map<std::string, std::string> json = {{"Content-Type", "application/json"},
                                                     {"Authorization", "Bearer " + p.idToken}};
    struct Case {
        const char* what;
        HttpAnswer answer;
        int status;
        const char* errorStatus;  // "" for success
    };
    // The rows for string, object and charset succeed on user with API type 1 and make up the 3
    // counted after the loop, so adding another such row means raising that number.
    const Case cases[] = {
        {"data as a string", server.Raw("user", Json{{"data", node}}.dump(), json), 200, ""},
        {"data as an object", server.Raw("user", Json{{"data", Json::parse(node)}}.dump(), json), 200, ""},
        {"data empty: no API type", server.Raw("user", R"({"data":""})", json), 400, "INVALID_ARGUMENT"},
        {"data absent", server.Raw("user", R"({})", json), 400, "INVALID_ARGUMENT"},
        {"an extra top-level field", server.Raw("user", Json{{"data", node}, {"extra", 1}}.dump(), json), 400,
         "INVALID_ARGUMENT"},
        {"data a number", server.Raw("user", R"({"data":5})", json), 400, "INVALID_ARGUMENT"},
        {"data text that is not JSON", server.Raw("user", R"({"data":"{not json"})", json), 400,
         "INVALID_ARGUMENT"},
        {"body not JSON", server.Raw("user", "data=1", json), 400, "INVALID_ARGUMENT"},
        {"wrong content type",
         server.Raw("user", Json{{"data", node}}.dump(),
                    {{"Content-Type", "text/plain"}, {"Authorization", "Bearer " + p.idToken}}),
         400, "INVALID_ARGUMENT"},
        {"GET", server.Raw("user", "", json, "GET"), 400, "INVALID_ARGUMENT"},
        {"no token", server.Raw("user", Json{{"data", node}}.dump(), {{"Content-Type", "application/json"}}),
         401, "UNAUTHENTICATED"},
        {"a UUID of another player", server.Call("user", TestServer::Node(other, 1), p.idToken), 403,
         "PERMISSION_DENIED"},
        {"unknown function", server.Raw("nosuch", Json{{"data", node}}.dump(), json), 404, "NOT_FOUND"},
        {"unknown API type", server.Call("user", TestServer::Node(p, 99), p.idToken), 400,
         "INVALID_ARGUMENT"},
        {"an API type not offered yet", server.Call("shop", TestServer::Node(p, 1), p.idToken), 501,
         "UNIMPLEMENTED"},
        {"an unknown table set",
         server.Call(
             "user",
             [&] {
                 // Starts from a node the server accepts and changes one field, so the refusal can
                 // only come from SERVER_VERSION.
                 Json n = TestServer::Node(p, 1);
                 n["SERVER_VERSION"] = 7;
                 return n;
             }(),
             p.idToken),
         400, "FAILED_PRECONDITION"},
        {"SERVER_VERSION null",
         server.Call(
             "user",
             [&] {
                 Json n = TestServer::Node(p, 1);
                 // Null is set rather than the key left out, and it must be refused like the
                 // unknown 7, not taken as a default.
                 n["SERVER_VERSION"] = nullptr;
                 return n;
             }(),
             p.idToken),
         400, "FAILED_PRECONDITION"},
        {"an operator function without the operator claim",
         server.Call("checkServerData", {{"SERVER_VERSION", 1}}, p.idToken), 403, "PERMISSION_DENIED"},
        {"charset in the content type",
         server.Raw(
             "user", Json{{"data", node}}.dump(),
             {{"Content-Type", "application/json; charset=utf-8"}, {"Authorization", "Bearer " + p.idToken}}),
         200, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.answer.status, c.status) << c.what << ": " << c.answer.body;
        const Json j = c.answer.json();
        if (std::string_view(c.errorStatus).empty()) {
            EXPECT_TRUE(c.answer.result().is_object()) << c.what;
        } else {
            // The HTTP status alone is not enough: in the table 400 goes with both
            // INVALID_ARGUMENT and FAILED_PRECONDITION.
            EXPECT_EQ(j["error"]["status"], c.errorStatus) << c.what << ": " << c.answer.body;
            EXPECT_TRUE(j["error"]["message"].is_string()) << c.what;
        }
    }
    // None of the refused requests made a player: only the two successful sign-ins of `p` did.
    EXPECT_EQ(server.Context().metrics.Requests("fn:user/1", 200), 3);
    // The never-sent API types answer the unsupported refusal inside a result.
    const HttpAnswer neverSent = server.Call("user", TestServer::Node(p, 2), p.idToken);
    // API type 2 is refused inside the result, whereas the unknown type 99 above gets HTTP 400 and
    // an error object.
    EXPECT_EQ(neverSent.result()["ERROR"]["CODE"], 1008);
}

TEST(CallableEnvelopeTest, BodiesOverTheLimitAreRefused) {
    TestServer server([](ServerConfig& c) { c.bodyBytes = 4096; });
    const auto p = server.SignUp();
    Json node = TestServer::Node(p, 1);
    // The name alone is 8000 bytes against a limit of 4096, so the request is too large whatever
    // the rest of the node adds.
    node["NAME"] = std::string(8000, 'a');
    const HttpAnswer a = server.Call("user", node, p.idToken);
    EXPECT_EQ(a.status, 413);
}

// A server stopped while clients hold connections open (one idle after an answer, one that never
// sent anything) closes them and ends cleanly.
TEST(CallableEnvelopeTest, StoppingWithOpenConnectionsClosesThem) {
    namespace asio = boost::asio;
    // The io_context and both sockets live outside the inner block so that they outlast the
    // server, and io comes first because the sockets refer to it until they are destroyed.
    asio::io_context io;
    asio::ip::tcp::socket answered(io), silent(io);
    {
        // The server's destructor at the end of this block is what stops it, with both connections
        // still open.
        TestServer server;
        const asio::ip::tcp::endpoint at(asio::ip::make_address("127.0.0.1"), server.Port());
        answered.connect(at);
        silent.connect(at);
        // HTTP/1.1 keeps a connection open after the answer unless told otherwise, and no
        // Connection header is sent here, so this client ends up idle.
        const std::string request = "GET /" + std::string(TestServer::kProject) +
                                    "/local/serverData HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        asio::write(answered, asio::buffer(request));
        std::string head;
        boost::system::error_code ec;
        // Waits for the end of the headers, so the answer is under way before the stop; the read
        // may also take in some of the body.
        asio::read_until(answered, asio::dynamic_buffer(head), "\r\n\r\n", ec);
        ASSERT_FALSE(ec) << ec.message();
        EXPECT_EQ(head.rfind("HTTP/1.1 ", 0), 0u) << head;
    }
    for (auto* socket : {&answered, &silent}) {
        char byte = 0;
        boost::system::error_code ec;
        size_t n = 0;
        // What is left of the answer's body, then the end of the connection.
        do {
            // Blocks until a byte or the end arrives, so a connection the server left open would
            // hang the test here instead of failing an expectation. The silent socket should
            // report the end on its first read.
            n = socket->read_some(asio::buffer(&byte, 1), ec);
        } while (!ec && n > 0);
        EXPECT_TRUE(ec == asio::error::eof || ec == asio::error::connection_reset) << ec.message();
    }
}

TEST(CallableEnvelopeTest, ServerDataNeedsNoTokenAndKeepsItsShape) {
    TestServer server;
    // Empty data is accepted here, while the user function above answers it with 400.
    const HttpAnswer a =
        server.Raw("onGetServerData", R"({"data":""})", {{"Content-Type", "application/json"}});
    ASSERT_EQ(a.status, 200) << a.body;
    const Json r = a.result();
    ASSERT_TRUE(r.is_object());
    std::vector<std::string> keys;
    for (const auto& [k, v] : r.items())
        keys.push_back(k);
    // The comparison covers order as well as names: a JSON type that sorted its keys would give
    // DT, NOTICE, PLATFORM and fail.
    EXPECT_EQ(keys, (std::vector<std::string>{"DT", "PLATFORM", "NOTICE"}));
    EXPECT_GT(r["DT"].get<int64_t>(), 1700000000000);
}

}  // namespace
}  // namespace Quillmoth::Test
