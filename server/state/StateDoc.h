// StateDoc.h: a player's stored state (one JSON object text) read and changed member by member.
//
// The stored text is scanned, not parsed: the objects a path passes through are split into their
// members by one pass over their text, and only the value a path ends at is parsed. Writing back copies
// the text of every untouched member as it was and writes the changed ones anew, in the original order
// (new members last). A request that reads or edits a few entries of a large state therefore costs a
// scan of the objects it passes, not a parse and a write of the whole state.
// Rules:
//  (1) Make gives the value at a path for editing. The reference stays valid until a later Make ends at
//      a proper prefix of its path (that makes the enclosing object one value); Find, Whole and Makes
//      of other paths leave it valid.
//      Find and Whole give values to read (an object that holds edited members is given as a copy); a
//      pointer or reference stays valid until the next call.
//  (2) Make marks the document changed; Find never does.
//  (3) A member whose text does not parse reads as absent and marks the document malformed; the owner
//      must then write nothing.
// Thread rule: one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/record.h"

namespace Quillmoth {

class StateDoc {
public:
    using Path = std::vector<std::string>;

    StateDoc();
    ~StateDoc();
    StateDoc(const StateDoc&) = delete;
    StateDoc& operator=(const StateDoc&) = delete;

    // Takes the text; false when it does not scan as one JSON object.
    bool Load(std::string text);
    // The value at `path`; null when absent or when a step is not an object.
    const Json* Find(const Path& path);
    // The value at `path` for editing; made (null, with objects on the way) when absent; a step that is
    // not an object becomes an empty object.
    Json& Make(const Path& path);
    // The whole state, parsed (a copy of the whole text).
    const Json& Whole();

    bool Changed() const;
    bool Malformed() const { return m_Malformed; }
    // The document's text.
    std::string Text() const;

    // The members of one JSON object text: (key as written, value text) in order; false when it does
    // not scan as an object. Keys are the text between the quotes (escapes not decoded).
    static bool ScanMembers(std::string_view text,
                            std::vector<std::pair<std::string_view, std::string_view>>& out);

private:
    struct Node;

    void Split(Node& node);
    bool Index(Node& node);
    void Parse(Node& node);
    Node* Child(Node& node, const std::string& key, bool make);
    static void Write(const Node& node, std::string& out);

    std::string m_Text;
    std::unique_ptr<Node> m_Root;
    Json m_Whole;
    bool m_Malformed = false;
};

}  // namespace Quillmoth
