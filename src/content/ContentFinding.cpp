/*
 * Turns raw problems from the record readers into findings that point at a record, and prints
 * findings as one line each. PlaceRecordIssues splits each field path into an element place and a
 * field, then looks the element up in the parsed text to name it by INDEX. A second pass, on
 * request, reports elements without a usable number, and a flag per element shared by both passes
 * keeps one fault from being reported twice.
 */
#include "content/ContentFinding.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/utf8.h"

namespace Quillmoth {

namespace {

// An element's number, read by the record rules (a number or a decimal text).
struct ElementIndex {
    int64_t INDEX = 0;
    QM_RECORD(ElementIndex, INDEX)
};

// The element place of a field path "[7].SCRIPT.SPEED" (7) and the rest ("SCRIPT.SPEED"); -1 when
// the path does not start at an element.
long SplitElement(const std::string& path, std::string& rest) {
    // "[7]" is the shortest path that names an element.
    if (path.size() < 3 || path[0] != '[') return -1;
    char* end = nullptr;
    const long k = std::strtol(path.c_str() + 1, &end, 10);
    if (end == path.c_str() + 1 || *end != ']' || k < 0) return -1;
    // For "[7].SCRIPT.SPEED" this leaves ".SCRIPT.SPEED", and the next line drops the dot.
    rest = end + 1;
    if (!rest.empty() && rest[0] == '.') rest.erase(0, 1);
    return k;
}

}  // namespace

std::string ContentFinding::Format(std::string_view file, int index, int position, std::string_view message) {
    std::string out = Utf8::Escape(file);
    out += ": ";
    // The record's number takes precedence over its place; with both 0 the line speaks of the
    // whole file.
    if (index > 0) {
        out += "record " + std::to_string(index) + ": ";
    } else if (position > 0) {
        out += "element " + std::to_string(position) + ": ";
    }
    out += Utf8::Escape(message);
    return out;
}

std::string ContentFinding::Text() const {
    return Format(Location(), index, position, message);
}

bool ContentFinding::IsWarning() const {
    return kind == kKIND::LookEdge;
}

std::vector<ContentFinding> PlaceRecordIssues(const std::string& file, std::string_view text,
                                              const RecordIssues& issues, bool checkNumbers) {
    std::vector<ContentFinding> out;
    if (issues.empty() && !checkNumbers) return out;
    const Json list = ParseJson(text);
    // Stays empty when the text is not a list, which also makes the number pass below do nothing.
    std::vector<bool> indexIssue(list.is_array() ? list.size() : 0, false);
    for (const RecordIssue& issue : issues) {
        ContentFinding f;
        f.file = file;
        f.kind = ContentFinding::kKIND::BadField;
        std::string field;
        const long k = SplitElement(issue.field, field);
        if (k >= 0) {
            // Paths count from 0 and findings from 1, so "[7]" becomes element 8; the cap keeps
            // the value within int.
            f.position = static_cast<int>(std::min<long>(k + 1, INT32_MAX));
            if (list.is_array() && static_cast<size_t>(k) < list.size() &&
                list[static_cast<size_t>(k)].is_object()) {
                ElementIndex number;
                RecordIssues ignored;
                ReadRecord(number, list[static_cast<size_t>(k)], ignored);
                // An issue about INDEX itself means that its value cannot name the record, so such
                // a finding keeps only its place.
                const bool usable = number.INDEX > 0 && number.INDEX <= INT32_MAX &&
                                    !(field == "INDEX" || field.starts_with("INDEX."));
                if (usable) f.index = static_cast<int>(number.INDEX);
            }
        } else {
            field = issue.field;
        }
        // Marks elements whose number is already complained about, or that are no object at all.
        if (k >= 0 && static_cast<size_t>(k) < indexIssue.size() && (field.empty() || field == "INDEX")) {
            indexIssue[static_cast<size_t>(k)] = true;
        }
        // An element that is not an object, in the words the content check uses for it.
        f.message = k >= 0 && field.empty() ? "is not a record object; the game skips it"
                    : field.empty()         ? issue.problem
                                            : field + " " + issue.problem;
        out.push_back(std::move(f));
    }
    if (checkNumbers) {
        for (size_t k = 0; k < indexIssue.size(); ++k) {
            if (indexIssue[k] || !list[k].is_object()) continue;
            ElementIndex number;
            RecordIssues ignored;
            ReadRecord(number, list[k], ignored);
            // INDEX starts at 0 in ElementIndex, so an absent field lands among the unusable
            // numbers too.
            if (number.INDEX > 0) continue;
            ContentFinding f;
            f.file = file;
            f.kind = ContentFinding::kKIND::BadField;
            f.position = static_cast<int>(std::min<size_t>(k + 1, INT32_MAX));
            f.message = "has no INDEX above 0; records are numbered from 1";
            out.push_back(std::move(f));
        }
    }
    return out;
}

}  // namespace Quillmoth
