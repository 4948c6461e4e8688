#include "UploadClient.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "JsonLimits.h"

namespace Quillmoth {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;

UploadClient::UploadClient(std::string host, uint16_t port, std::string projectId, std::string region,
                           std::string apiKey)
    : m_Host(std::move(host)),
      m_Port(port),
      m_Project(std::move(projectId)),
      m_Region(std::move(region)),
      m_ApiKey(std::move(apiKey)) {}

UploadAnswer UploadClient::Post(const std::string& target, const std::string& body, const std::string& auth) {
    UploadAnswer out;
    try {
        asio::io_context io;
        asio::ip::tcp::resolver resolver(io);
        beast::tcp_stream stream(io);
        stream.expires_after(std::chrono::seconds(60));
        stream.connect(resolver.resolve(m_Host, std::to_string(m_Port)));
        http::request<http::string_body> req{http::verb::post, target, 11};
        req.set(http::field::host, m_Host);
        req.set(http::field::content_type, "application/json");
        if (!auth.empty()) req.set(http::field::authorization, "Bearer " + auth);
        req.body() = body;
        req.prepare_payload();
        http::write(stream, req);
        beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        parser.body_limit(64 * 1024 * 1024);
        http::read(stream, buffer, parser);
        out.status = int(parser.get().result_int());
        out.body = JsonLimits::Parse(parser.get().body(), 64);
        beast::error_code ec;
        stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    } catch (const std::exception& e) {
        out.error = std::string("cannot reach the server: ") + e.what();
        return out;
    }
    if (out.body.is_object() && out.body.contains("result") && out.body["result"].is_string()) {
        out.result = JsonLimits::Parse(out.body["result"].get<std::string>(), 64);
    }
    if (out.status != 200) {
        const Json& e = out.body.is_object() ? out.body.value("error", Json()) : Json();
        out.error =
            "HTTP " + std::to_string(out.status) +
            (e.is_object() ? ": " + e.value("status", std::string()) + " " + e.value("message", std::string())
                           : "");
        if (e.is_object() && e.contains("details")) out.error += "\n" + e["details"].dump(2);
    }
    return out;
}

bool UploadClient::SignIn(const std::string& email, const std::string& password, std::string& error) {
    const Json body = {{"email", email}, {"password", password}, {"returnSecureToken", true}};
    const UploadAnswer a = Post(
        "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=" + m_ApiKey, body.dump(), "");
    if (a.status != 200 || !a.body.is_object() || !a.body.contains("idToken")) {
        error = !a.error.empty() ? a.error : "the sign-in answer holds no ID token";
        if (a.body.is_object() && a.body.contains("error")) error = a.body["error"].value("message", error);
        return false;
    }
    m_IdToken = a.body["idToken"].get<std::string>();
    return true;
}

UploadAnswer UploadClient::Call(const std::string& function, const Json& data) {
    return Post("/" + m_Project + "/" + m_Region + "/" + function, Json{{"data", data.dump()}}.dump(),
                m_IdToken);
}

std::map<std::string, std::string> UploadClient::ReadSheets(const std::vector<std::string>& dirs,
                                                            std::string& error) {
    std::map<std::string, std::string> sheets;
    for (const std::string& dir : dirs) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            sheets[entry.path().stem().string()] = text.str();
        }
        if (ec) error = "cannot read " + dir + ": " + ec.message();
    }
    return sheets;
}

}  // namespace Quillmoth
