#include "state/StateDoc.h"

#include "JsonLimits.h"

namespace Quillmoth {

struct StateDoc::Node {
    enum class Kind { Raw, Object, Value };
    Kind kind = Kind::Raw;
    std::string_view raw;                                                // Raw: the value's text
    std::vector<std::pair<std::string, std::unique_ptr<Node>>> members;  // Object, in order
    Json value;             // Value; for an Object, the copy Find gave out last
    bool changed = false;   // made through this node
    bool bad = false;       // its text did not parse
    bool fromText = false;  // `raw` holds its text (kept when it was parsed, for writing it back unchanged)
};

namespace {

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

}  // namespace

StateDoc::StateDoc() = default;
StateDoc::~StateDoc() = default;

bool StateDoc::ScanMembers(std::string_view text,
                           std::vector<std::pair<std::string_view, std::string_view>>& out) {
    size_t i = 0;
    const auto space = [&] {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
    };
    const auto string = [&]() -> bool {  // at '"'; moves past the closing quote
        if (i >= text.size() || text[i] != '"') return false;
        for (++i; i < text.size(); ++i) {
            if (text[i] == '\\') {
                ++i;
            } else if (text[i] == '"') {
                ++i;
                return true;
            }
        }
        return false;
    };
    space();
    if (i >= text.size() || text[i] != '{') return false;
    ++i;
    space();
    if (i < text.size() && text[i] == '}') return Trim(text.substr(i + 1)).empty();
    for (;;) {
        space();
        const size_t keyStart = i;
        if (!string()) return false;
        const std::string_view key = text.substr(keyStart + 1, i - keyStart - 2);
        space();
        if (i >= text.size() || text[i] != ':') return false;
        ++i;
        space();
        const size_t valueStart = i;
        int depth = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '"') {
                if (!string()) return false;
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') {
                if (depth == 0) break;
                --depth;
            }
            if (c == ',' && depth == 0) break;
            ++i;
        }
        if (i >= text.size() || i == valueStart) return false;
        out.emplace_back(key, Trim(text.substr(valueStart, i - valueStart)));
        if (text[i] == '}') return Trim(text.substr(i + 1)).empty();
        ++i;
    }
}

bool StateDoc::Load(std::string text) {
    m_Text = std::move(text);
    m_Malformed = false;
    m_Root = std::make_unique<Node>();
    m_Root->raw = m_Text;
    m_Root->fromText = true;
    Split(*m_Root);
    return m_Root->kind == Node::Kind::Object;
}

void StateDoc::Split(Node& node) {
    if (node.kind != Node::Kind::Raw) return;
    const std::string_view text = Trim(node.raw);
    if (text.empty() || text.front() != '{') {
        Parse(node);
        return;
    }
    std::vector<std::pair<std::string_view, std::string_view>> members;
    if (!ScanMembers(text, members)) {
        m_Malformed = true;
        node.bad = true;
        node.kind = Node::Kind::Value;
        node.value = nullptr;
        return;
    }
    node.kind = Node::Kind::Object;
    node.members.reserve(members.size());
    for (const auto& [key, value] : members) {
        std::string name(key);
        if (name.find('\\') != std::string::npos) {
            const Json decoded = JsonLimits::Parse("\"" + name + "\"", 1);
            if (decoded.is_string()) name = decoded.get<std::string>();
        }
        auto child = std::make_unique<Node>();
        child->raw = value;
        child->fromText = true;
        node.members.emplace_back(std::move(name), std::move(child));
    }
}

void StateDoc::Parse(Node& node) {
    if (node.kind == Node::Kind::Value) return;
    std::string text;
    std::string_view source = node.raw;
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
    node.members.clear();
}

StateDoc::Node* StateDoc::Child(Node& node, const std::string& key, bool make) {
    for (auto& [name, child] : node.members) {
        if (name == key) return child.get();
    }
    if (!make) return nullptr;
    auto child = std::make_unique<Node>();
    child->kind = Node::Kind::Value;
    Node* made = child.get();
    node.members.emplace_back(key, std::move(child));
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
    node->changed = true;
    for (size_t i = 0; i < path.size(); ++i) {
        Split(*node);
        if (node->kind == Node::Kind::Value) {
            // A parsed value on the way becomes an object of parsed members, so that what Make gives
            // out lives in nodes of its own and stays where it is when siblings are made.
            Json value = node->value.is_object() ? std::move(node->value) : Json::object();
            node->value = nullptr;
            node->kind = Node::Kind::Object;
            node->members.reserve(value.size());
            for (auto& [key, member] : value.items()) {
                auto child = std::make_unique<Node>();
                child->kind = Node::Kind::Value;
                child->value = std::move(member);
                node->members.emplace_back(key, std::move(child));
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
    if (node.fromText && !node.changed) {
        out += node.raw;
        return;
    }
    switch (node.kind) {
        case Node::Kind::Raw:
            out += node.raw;
            return;
        case Node::Kind::Value:
            out += node.value.dump(-1, ' ', false, Json::error_handler_t::replace);
            return;
        case Node::Kind::Object:
            out += '{';
            for (size_t i = 0; i < node.members.size(); ++i) {
                const auto& [name, child] = node.members[i];
                if (i) out += ',';
                if (NeedsEscape(name)) {
                    out += Json(name).dump(-1, ' ', false, Json::error_handler_t::replace);
                } else {
                    out += '"';
                    out += name;
                    out += '"';
                }
                out += ':';
                Write(*child, out);
            }
            out += '}';
            return;
    }
}

}  // namespace Quillmoth
