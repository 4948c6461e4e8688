/*
 * Keeps a JSON object as a tree of nodes over one text and parses values only where a path leads.
 * A node starts as raw text, Split makes it an object or a parsed value, and Child adds a node
 * beneath it for a member that is asked for. Make marks the nodes it passes as changed, and Write
 * uses those marks to choose between copying old text and building new text. The nodes hold views
 * into m_Text, so that string must stay as it is while the tree lives.
 */
#include "state/StateDoc.h"

#include "JsonLimits.h"

namespace Quillmoth {

// An Object needs index and members together: index lists what the text holds, members what was
// reached or made, tied to index by position. A Value has its content in value, but raw is still
// what gets written while changed is false.
struct StateDoc::Node {
    enum class Kind { Raw, Object, Value };
    struct Member {
        std::string key;
        int position;  // in `index`; -1 for a member made anew
        std::unique_ptr<Node> node;
    };
    Kind kind = Kind::Raw;
    std::string_view raw;   // the value's text, when it came from the text
    bool fromText = false;  // `raw` holds its text (kept when parsed, to write it back unchanged)
    bool changed = false;   // made through this node
    bool bad = false;       // its text did not scan or parse
    // Object: the members of `raw` (found on the first lookup), and the members reached or made.
    bool indexed = false;
    std::vector<std::pair<std::string_view, std::string_view>> index;
    std::vector<Member> members;
    Json value;  // Value; for an Object, the copy Find gave out last
};

namespace {

constexpr size_t kEnd = std::string_view::npos;

bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool NeedsEscape(std::string_view key) {
    for (unsigned char c : key) {
        if (c < 0x20 || c == '"' || c == '\\') return true;
    }
    return false;
}

// The bytes the scanner stops at: 1 inside values, 2 inside strings.
struct ScanTable {
    unsigned char stop[256] = {};
    constexpr ScanTable() {
        for (unsigned char c : {'"', '{', '}', '[', ']', ','})
            stop[c] |= 1;
        for (unsigned char c : {'"', '\\'})
            stop[c] |= 2;
    }
};
constexpr ScanTable kScan;

// Past the string that starts at text[i] (a quote), or kEnd.
size_t SkipString(std::string_view text, size_t i) {
    const size_t n = text.size();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    for (++i; i < n; ++i) {
        if (!(kScan.stop[p[i]] & 2)) continue;
        if (p[i] == '"') return i + 1;
        // In "a\"b" the backslash makes the loop jump over the inner quote, so the string ends at
        // the last one. A backslash as the last byte runs past n and gives kEnd.
        ++i;  // an escape: skip the escaped byte
    }
    return kEnd;
}

// The end of the value that starts at text[i]: the ',' or closing bracket after it, or kEnd.
size_t SkipValue(std::string_view text, size_t i) {
    const size_t n = text.size();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    // Counts braces and brackets alike without checking that they pair up; that is left to the
    // parse of the value. The comma inside [1,2] is met at depth 1 and passed over, the one after
    // it at depth 0 ends the value.
    int depth = 0;
    while (i < n) {
        if (!(kScan.stop[p[i]] & 1)) {
            ++i;
            continue;
        }
        const unsigned char c = p[i];
        if (c == '"') {
            i = SkipString(text, i);
            if (i == kEnd) return kEnd;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0) return i;
            --depth;
        } else if (depth == 0) {  // ','
            return i;
        }
        ++i;
    }
    return kEnd;
}

// Whether a key as written (escapes not decoded) names `key`.
bool SameKey(std::string_view written, const std::string& key) {
    if (written.find('\\') == std::string_view::npos) return written == key;
    // Appended, not a literal added to a temporary (GCC 12 warns about that, -Wrestrict, in Release).
    std::string quoted = "\"";
    quoted.append(written).append("\"");
    const Json decoded = JsonLimits::Parse(quoted, 1);
    return decoded.is_string() && decoded.get_ref<const std::string&>() == key;
}

}  // namespace

StateDoc::StateDoc() = default;
StateDoc::~StateDoc() = default;

// Values are delimited, not validated: {"a":tru} scans, and fails only when that value is parsed.
// On false, out may hold the members read before the failure, so callers must not use it.
bool StateDoc::ScanMembers(std::string_view text,
                           std::vector<std::pair<std::string_view, std::string_view>>& out) {
    size_t i = 0;
    const auto space = [&] {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
    };
    space();
    if (i >= text.size() || text[i] != '{') return false;
    ++i;
    space();
    if (i < text.size() && text[i] == '}') return Trim(text.substr(i + 1)).empty();
    for (;;) {
        space();
        if (i >= text.size() || text[i] != '"') return false;
        const size_t keyEnd = SkipString(text, i);
        if (keyEnd == kEnd) return false;
        // SkipString gives the place after the closing quote: for "DT" at i = 0 keyEnd is 4, and 4
        // - 0 - 2 leaves the two letters.
        const std::string_view key = text.substr(i + 1, keyEnd - i - 2);
        i = keyEnd;
        space();
        if (i >= text.size() || text[i] != ':') return false;
        ++i;
        space();
        const size_t valueStart = i;
        i = SkipValue(text, i);
        if (i == kEnd || i == valueStart) return false;
        out.emplace_back(key, Trim(text.substr(valueStart, i - valueStart)));
        if (text[i] == '}') return Trim(text.substr(i + 1)).empty();
        if (text[i] != ',') return false;
        ++i;
    }
}

bool StateDoc::Load(std::string text) {
    m_Text = std::move(text);
    m_Malformed = false;
    m_Root = std::make_unique<Node>();
    // Views m_Text, not the parameter, which ends with this call.
    m_Root->raw = m_Text;
    m_Root->fromText = true;
    Split(*m_Root);
    return m_Root->kind == Node::Kind::Object && Index(*m_Root);
}

void StateDoc::Split(Node& node) {
    if (node.kind != Node::Kind::Raw) return;
    const std::string_view text = Trim(node.raw);
    if (!text.empty() && text.front() == '{') {
        node.kind = Node::Kind::Object;  // its members are found on the first lookup
    } else {
        Parse(node);
    }
}

bool StateDoc::Index(Node& node) {
    // A node without source text has nothing to scan. A text is scanned once, and a failed scan is
    // remembered in bad.
    if (node.indexed || !node.fromText) return !node.bad;
    node.indexed = true;
    if (!ScanMembers(node.raw, node.index)) {
        node.index.clear();
        node.bad = true;
        m_Malformed = true;
    }
    return !node.bad;
}

void StateDoc::Parse(Node& node) {
    if (node.kind == Node::Kind::Value) return;
    std::string text;
    std::string_view source = node.raw;
    // Only Make comes here with an Object. Its members are written out first, so the parsed value
    // includes the edits made below it.
    if (node.kind == Node::Kind::Object) {
        Write(node, text);
        source = text;
    }
    node.value = JsonLimits::Parse(source, 64);
    if (node.value.is_discarded()) {
        m_Malformed = true;
        node.bad = true;
        node.value = nullptr;
    }
    node.kind = Node::Kind::Value;
    // Frees the child nodes, which ends the references Make gave out beneath this node.
    node.members.clear();
    node.index.clear();
}

StateDoc::Node* StateDoc::Child(Node& node, const std::string& key, bool make) {
    // Nodes reached before come first, because they may hold edits that the text in index lacks.
    for (Node::Member& m : node.members) {
        if (m.key == key) return m.node.get();
    }
    if (Index(node)) {
        for (size_t i = 0; i < node.index.size(); ++i) {
            if (!SameKey(node.index[i].first, key)) continue;
            auto child = std::make_unique<Node>();
            child->raw = node.index[i].second;
            child->fromText = true;
            Node* found = child.get();
            // The vector may move its entries as it grows, but each Node is its own allocation, so
            // pointers to nodes and references into them stay good.
            node.members.push_back({key, int(i), std::move(child)});
            return found;
        }
    }
    if (!make) return nullptr;
    auto child = std::make_unique<Node>();
    // Starts as a null Value; if the path goes on, Make turns it into an empty object on its next
    // step.
    child->kind = Node::Kind::Value;
    Node* made = child.get();
    node.members.push_back({key, -1, std::move(child)});
    return made;
}

const Json* StateDoc::Find(const Path& path) {
    Node* node = m_Root.get();
    for (size_t i = 0; i < path.size(); ++i) {
        Split(*node);
        if (node->kind == Node::Kind::Object) {
            node = Child(*node, path[i], false);
            if (!node) return nullptr;
            continue;
        }
        if (node->bad) return nullptr;
        const Json* at = &node->value;
        // Below a parsed node there are no more nodes, so the rest of the path is followed inside
        // its JSON value.
        for (size_t k = i; k < path.size(); ++k) {
            if (!at->is_object()) return nullptr;
            const auto it = at->find(path[k]);
            if (it == at->end()) return nullptr;
            at = &*it;
        }
        return at;
    }
    if (node->kind == Node::Kind::Object) {
        // A copy of the object as it is now; its members stay as they are (what Make gave out lives on).
        if (!Index(*node)) return nullptr;
        std::string text;
        Write(*node, text);
        node->value = JsonLimits::Parse(text, 64);
        return node->value.is_discarded() ? nullptr : &node->value;
    }
    Parse(*node);
    return node->bad ? nullptr : &node->value;
}

Json& StateDoc::Make(const Path& path) {
    Node* node = m_Root.get();
    // Each node on the path is marked, from the root down. Write copies the old text of an
    // unmarked node whole, so one gap would lose the edit below it.
    node->changed = true;
    for (size_t i = 0; i < path.size(); ++i) {
        Split(*node);
        if (node->kind == Node::Kind::Value) {
            // A parsed value on the way becomes an object of parsed members, so that what Make gives
            // out lives in nodes of its own and stays where it is when siblings are made.
            Json value = node->value.is_object() ? std::move(node->value) : Json::object();
            node->value = nullptr;
            node->kind = Node::Kind::Object;
            // Otherwise Index would scan raw on the next Child call and list the old members a
            // second time beside those made below.
            node->fromText = false;
            node->members.reserve(value.size());
            for (auto& [key, member] : value.items()) {
                auto child = std::make_unique<Node>();
                child->kind = Node::Kind::Value;
                child->value = std::move(member);
                node->members.push_back({key, -1, std::move(child)});
            }
        }
        node = Child(*node, path[i], true);
        node->changed = true;
    }
    Parse(*node);
    return node->value;
}

const Json& StateDoc::Whole() {
    m_Whole = JsonLimits::Parse(Text(), 64);
    if (m_Whole.is_discarded()) {
        m_Malformed = true;
        m_Whole = Json::object();
    }
    return m_Whole;
}

bool StateDoc::Changed() const {
    return m_Root && m_Root->changed;
}

std::string StateDoc::Text() const {
    std::string out;
    if (m_Root) {
        out.reserve(m_Text.size() + 256);
        Write(*m_Root, out);
    }
    return out;
}

void StateDoc::Write(const Node& node, std::string& out) {
    // An untouched node goes out byte for byte, spacing included, even if Find has parsed it.
    if (node.fromText && !node.changed) {
        out += node.raw;
        return;
    }
    switch (node.kind) {
        case Node::Kind::Raw:
            out += node.raw;
            return;
        case Node::Kind::Value:
            // With replace, bytes that are not valid UTF-8 come out as U+FFFD instead of making
            // dump throw.
            out += node.value.dump(-1, ' ', false, Json::error_handler_t::replace);
            return;
        case Node::Kind::Object: {
            out += '{';
            bool first = true;
            const auto key = [&](std::string_view name, bool written) {
                if (!first) out += ',';
                first = false;
                // Names from the text are still in escaped form; escaping them again would double
                // their backslashes.
                if (!written && NeedsEscape(name)) {
                    out += Json(std::string(name)).dump(-1, ' ', false, Json::error_handler_t::replace);
                } else {
                    out += '"';
                    out += name;
                    out += '"';
                }
                out += ':';
            };
            // Maps each slot of index to its node. With a, b, c in index and only b reached, a and
            // c are copied as text and b is written from its node, in that order.
            std::vector<const Node*> reached(node.index.size(), nullptr);
            for (const Node::Member& m : node.members) {
                if (m.position >= 0) reached[size_t(m.position)] = m.node.get();
            }
            for (size_t i = 0; i < node.index.size(); ++i) {
                key(node.index[i].first, true);
                if (reached[i]) {
                    Write(*reached[i], out);
                } else {
                    out += node.index[i].second;
                }
            }
            for (const Node::Member& m : node.members) {
                if (m.position >= 0) continue;
                key(m.key, false);
                Write(*m.node, out);
            }
            out += '}';
            return;
        }
    }
}

}  // namespace Quillmoth
