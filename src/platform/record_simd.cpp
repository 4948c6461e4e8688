#include "platform/record_simd.h"

#include <cstring>
#include <exception>
#include <memory>

#include <simdjson.h>

#include "platform/record_tree.h"

namespace Quillmoth::RecordDetail {

namespace {

namespace dom = simdjson::dom;

// A value of a simdjson document, as the shared reader sees it. Only the error-code forms of the
// element API are used.
struct SimdNode {
    dom::element e;  // the value (a position on the parsed tape)

    JsonKind Kind() const {
        switch (e.type()) {
            case dom::element_type::ARRAY:
                return JsonKind::List;
            case dom::element_type::OBJECT:
                return JsonKind::Object;
            case dom::element_type::INT64:
                return JsonKind::Integer;
            // simdjson keeps an integer unsigned only when it is above the int64 range.
            case dom::element_type::UINT64:
                return JsonKind::Unsigned;
            case dom::element_type::DOUBLE:
                return JsonKind::Fraction;
            case dom::element_type::STRING:
                return JsonKind::Text;
            case dom::element_type::BOOL:
                return JsonKind::Bool;
            case dom::element_type::NULL_VALUE:
                return JsonKind::Null;
        }
        return JsonKind::Other;
    }
    bool GetBool() const {
        bool v = false;
        return e.get(v) == simdjson::SUCCESS && v;
    }
    int64_t GetInt() const {
        int64_t v = 0;
        return e.get(v) == simdjson::SUCCESS ? v : 0;
    }
    uint64_t GetUnsigned() const {
        uint64_t v = 0;
        return e.get(v) == simdjson::SUCCESS ? v : 0;
    }
    double GetDouble() const {
        double v = 0;
        return e.get(v) == simdjson::SUCCESS ? v : 0;
    }
    std::string_view GetText() const {
        std::string_view v;
        return e.get(v) == simdjson::SUCCESS ? v : std::string_view();
    }
    size_t Size() const {
        dom::array a;
        return e.get(a) == simdjson::SUCCESS ? a.size() : 0;
    }
    template <class F>
    void ForEachElement(F&& f) const {
        dom::array a;
        if (e.get(a) != simdjson::SUCCESS) return;
        for (dom::element x : a)
            f(SimdNode{x});
    }
    template <class F>
    void ForEachMember(F&& f) const {
        dom::object o;
        if (e.get(o) != simdjson::SUCCESS) return;
        for (dom::key_value_pair kv : o)
            f(kv.key, SimdNode{kv.value});
    }
};

// Copies of texts up to this size stay allocated for the next read.
constexpr size_t kKeepCopyBytes = size_t{1} << 20;

// The parser and padded copy of the text of one thread, kept between reads of small texts.
struct ThreadParser {
    dom::parser parser;              // simdjson's buffers grow to the largest text read
    std::unique_ptr<char[]> padded;  // the text followed by simdjson's padding
    size_t paddedCapacity = 0;       // bytes in `padded`

    const char* Pad(std::string_view text) {
        const size_t need = text.size() + simdjson::SIMDJSON_PADDING;
        if (need > paddedCapacity) {
            padded.reset(new char[need]);
            paddedCapacity = need;
        }
        std::memcpy(padded.get(), text.data(), text.size());
        std::memset(padded.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
        return padded.get();
    }
    // Releases the buffers after a large text, so that one big read does not pin its memory.
    void Trim(size_t textBytes) {
        if (textBytes > kKeepParserBytes) return Release();
        // The copy of the text is cheap to make again; it is not kept for large texts.
        if (paddedCapacity > kKeepCopyBytes) {
            padded.reset();
            paddedCapacity = 0;
        }
    }
    void Release() {
        parser = dom::parser();
        padded.reset();
        paddedCapacity = 0;
    }
};

ThreadParser& Parser() {
    static thread_local ThreadParser parser;
    return parser;
}

enum class Parsed { Ok, NotJson, BigNumber };

// Parses the text into the thread's parser; on success `root` is the document's value.
Parsed Parse(std::string_view text, dom::element& root, std::string& error) {
    // A byte-order mark is not JSON, but editors write it; nlohmann skips it too.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    ThreadParser& p = Parser();
    const char* padded = p.Pad(text);
    const simdjson::error_code code = p.parser.parse(padded, text.size(), false).get(root);
    if (code == simdjson::SUCCESS) return Parsed::Ok;
    // simdjson refuses integers beyond 64 bits (a number error), which nlohmann reads as fractions.
    if (code == simdjson::NUMBER_ERROR) return Parsed::BigNumber;
    error = std::string("is not JSON (") + simdjson::error_message(code) + ")";
    return Parsed::NotJson;
}

// Reads the text through nlohmann instead; false when it is not JSON there either.
bool ParseSlow(std::string_view text, Json& j, std::string& error) {
    j = ParseJson(text);
    if (!j.is_discarded()) return true;
    error = "is not JSON (a number or other value is malformed)";
    return false;
}

}  // namespace

bool ReadListText(std::string_view text, ListAccess& out, RecordIssues& issues, std::string& error,
                  const RecordReadOptions& options) {
    ThreadParser& p = Parser();
    bool ok = false;
    try {
        dom::element root;
        switch (Parse(text, root, error)) {
            case Parsed::Ok:
                if (root.type() != dom::element_type::ARRAY) {
                    error =
                        std::string("is ") + KindName(SimdNode{root}.Kind()) + ", expected a list of objects";
                    break;
                }
                ok = TreeReader<SimdNode>(issues, options).ReadTopList(out, SimdNode{root});
                break;
            case Parsed::BigNumber: {
                Json j;
                if (!ParseSlow(text, j, error)) break;
                if (!j.is_array()) {
                    error = "is not a list of objects";
                    break;
                }
                ReadRecordListJson(out, j, issues, options);
                ok = true;
                break;
            }
            case Parsed::NotJson:
                break;
        }
    } catch (const std::exception& e) {
        // Only allocation can throw here (a string or list too large for memory).
        error = std::string("could not be read (") + e.what() + ")";
        ok = false;
    }
    p.Trim(text.size());
    return ok;
}

bool ReadObjectText(std::string_view text, const RecordRef& out, RecordIssues& issues, std::string& error,
                    const RecordReadOptions& options) {
    ThreadParser& p = Parser();
    bool ok = false;
    try {
        dom::element root;
        switch (Parse(text, root, error)) {
            case Parsed::Ok:
                if (root.type() != dom::element_type::OBJECT) {
                    error = std::string("is ") + KindName(SimdNode{root}.Kind()) + ", expected an object";
                    break;
                }
                ok = TreeReader<SimdNode>(issues, options).ReadTop(out, SimdNode{root});
                break;
            case Parsed::BigNumber: {
                Json j;
                if (!ParseSlow(text, j, error)) break;
                if (!j.is_object()) {
                    error = "is not an object";
                    break;
                }
                ok = ReadRecordJson(out, j, issues, options);
                break;
            }
            case Parsed::NotJson:
                break;
        }
    } catch (const std::exception& e) {
        error = std::string("could not be read (") + e.what() + ")";
        ok = false;
    }
    p.Trim(text.size());
    return ok;
}

}  // namespace Quillmoth::RecordDetail

namespace Quillmoth {
void ReleaseRecordTextBuffers() {
    RecordDetail::Parser().Release();
}
}  // namespace Quillmoth
