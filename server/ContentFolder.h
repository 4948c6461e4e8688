// ContentFolder.h: GET and HEAD of the files of one folder under /content/ (development delivery).
//
// A request path is decoded (percent escapes) and checked before it touches the file system: no
// empty, "." or ".." segment, no segment starting with ".", no backslash or NUL, no absolute path;
// the resolved file must lie inside the folder after following links, and must be a regular file.
// Anything else is 404. Answers carry the exact Content-Length, a Content-Type by extension, no content
// encoding, "Cache-Control: no-cache" with an ETag for BundleData.json and long-lived immutable caching
// for every other file.
// Thread rule: any thread (reads files only).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <boost/beast/http.hpp>

namespace Quillmoth {

class ContentFolder {
public:
    explicit ContentFolder(std::filesystem::path root);

    bool Enabled() const { return !m_Root.empty(); }
    // The file a request path (below /content/) names, or none when it is not safe or not there.
    std::optional<std::filesystem::path> Resolve(std::string_view relative) const;
    // The answer to GET or HEAD of `relative`.
    boost::beast::http::message_generator Answer(std::string_view relative, bool head, bool keepAlive) const;

private:
    std::filesystem::path m_Root;  // canonical
};

}  // namespace Quillmoth
