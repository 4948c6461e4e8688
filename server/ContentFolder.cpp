/*
 * Maps a request path to a file below one root folder and builds the HTTP answer for it. Answer
 * hands the raw path to Resolve, which cuts the query, decodes, checks the segments and follows
 * links, in that order; only a path that passes every step is opened. A refused path and a file
 * that fails to open both end in the same 404. The root is set in the constructor and only read
 * afterwards, so concurrent calls share no changing state.
 */
#include "ContentFolder.h"

#include "Crypto.h"

namespace Quillmoth {

namespace http = boost::beast::http;

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes in a single pass: "%2F" gives 2 * 16 + 15 = 47, a slash. A cut-off or non-hex escape
// fails the whole path instead of being kept as text, and "+" stays a plus.
std::optional<std::string> PercentDecode(std::string_view in) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%') {
            if (i + 2 >= in.size()) return std::nullopt;
            const int hi = HexDigit(in[i + 1]);
            const int lo = HexDigit(in[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

// The match is case-sensitive, so ".PNG" falls through to the general binary type.
std::string_view TypeOf(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    if (ext == ".zip") return "application/zip";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

http::message_generator NotFound(bool keepAlive) {
    http::response<http::string_body> res{http::status::not_found, 11};
    res.set(http::field::content_type, "text/plain");
    res.body() = "not found\n";
    res.keep_alive(keepAlive);
    res.prepare_payload();
    return res;
}

}  // namespace

ContentFolder::ContentFolder(std::filesystem::path root) {
    if (root.empty()) return;
    std::error_code ec;
    // Resolve compares this path with other canonical paths, so links in the root must be resolved
    // here. If that fails, for example because the folder does not exist, the empty root makes
    // Resolve refuse everything.
    m_Root = std::filesystem::canonical(root, ec);
    if (ec) m_Root.clear();
}

std::optional<std::filesystem::path> ContentFolder::Resolve(std::string_view relative) const {
    if (m_Root.empty()) return std::nullopt;
    // Cut before decoding, so that an escaped "%3F" stays part of the file name.
    const size_t query = relative.find_first_of("?#");
    if (query != std::string_view::npos) relative = relative.substr(0, query);
    const auto decoded = PercentDecode(relative);
    if (!decoded || decoded->empty() || decoded->size() > 1024) return std::nullopt;
    if (decoded->front() == '/' || decoded->find('\\') != std::string::npos ||
        decoded->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    std::filesystem::path path = m_Root;
    size_t start = 0;
    // The bound includes size() so that a trailing slash is seen: "a/" yields "a" and then an
    // empty segment, which is refused.
    while (start <= decoded->size()) {
        const size_t slash = decoded->find('/', start);
        const std::string segment =
            decoded->substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment.empty() || segment.front() == '.') return std::nullopt;
        path /= segment;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::error_code ec;
    const auto real = std::filesystem::canonical(path, ec);
    if (ec) return std::nullopt;
    // Compares whole path components, not characters, so "/srv/content2" does not count as inside
    // "/srv/content".
    const auto [rootEnd, realIt] = std::mismatch(m_Root.begin(), m_Root.end(), real.begin(), real.end());
    if (rootEnd != m_Root.end()) return std::nullopt;  // a link that leads out of the folder
    if (!std::filesystem::is_regular_file(real, ec)) return std::nullopt;
    return real;
}

http::message_generator ContentFolder::Answer(std::string_view relative, bool head, bool keepAlive) const {
    const auto file = Resolve(relative);
    if (!file) return NotFound(keepAlive);
    const bool manifest = file->filename() == "BundleData.json";
    std::string etag;
    if (manifest) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(*file, ec);
        const auto time = std::filesystem::last_write_time(*file, ec).time_since_epoch().count();
        // The tag is derived from path, size and modification time, so the file's content is not
        // read for it.
        etag = "\"" +
               Crypto::Hex(
                   Crypto::Sha256(file->string() + ":" + std::to_string(size) + ":" + std::to_string(time)))
                   .substr(0, 16) +
               "\"";
    }
    const auto headers = [&](auto& res) {
        res.set(http::field::content_type, TypeOf(*file));
        if (manifest) {
            res.set(http::field::cache_control, "no-cache");
            res.set(http::field::etag, etag);
        } else {
            // Caches may keep such a file for 365 days without asking again, so changed content
            // needs a new file name.
            res.set(http::field::cache_control, "public, max-age=31536000, immutable");
        }
        res.keep_alive(keepAlive);
    };
    boost::beast::error_code ec;
    http::file_body::value_type body;
    body.open(file->c_str(), boost::beast::file_mode::scan, ec);
    if (ec) return NotFound(keepAlive);
    if (head) {
        http::response<http::empty_body> res{http::status::ok, 11};
        headers(res);
        res.content_length(body.size());
        return res;
    }
    // Read before the body is moved into the response; the moved-from object must not be asked for
    // its size.
    const auto size = body.size();
    http::response<http::file_body> res{std::piecewise_construct, std::make_tuple(std::move(body)),
                                        std::make_tuple(http::status::ok, 11)};
    headers(res);
    res.content_length(size);
    return res;
}

}  // namespace Quillmoth
