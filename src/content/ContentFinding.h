// ContentFinding.h: one problem the content check found in a content folder.
//
// A finding names the file it is about (the content path, "Scripts/Story/PROLOGUE.json"), the
// folder that file was read from, the record it concerns (the record's or row's INDEX, or 0 for
// the file as a whole), where that record stands in the file's list when its INDEX cannot be read,
// and what kind of problem it is, with a message a writer can act on.
//
// The writers' tools (quillmoth-check, quillmoth-preview) print findings in one format (Format):
//   FILE: record 12: SCRIPT.SPEED is text, expected a number      the record has a usable INDEX
//   FILE: element 8: INDEX is text, expected a number             it has none: its place, from 1
//   FILE: is not JSON: ...                                        the file as a whole
// with every byte that is not printable UTF-8 (a binary file's bytes, control characters) written
// as \xNN, so a report stays one readable line.
// Thread rule: plain data; the functions are pure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/enum.h"
#include "platform/record.h"

namespace Quillmoth {

struct ContentFinding {
    QM_NESTED_ENUM(kKIND,
                   BadFile,         // a file that is missing where it is required, not JSON, or not a list
                   BadField,        // a wrong-typed or unusable field of a record or row
                   IndexGap,        // an episode's record numbers skip a value
                   IndexDuplicate,  // two records (or rows) share a number
                   UnknownChoiceGroup,  // a record asks a choice the choice table has no options for
                   MissingCaption,      // an option's caption record is not in the episode that asks it
                   BranchMark,          // branch marks (SELECT_TYPE) that make the player go astray
                   Unreachable,         // records no path from record 1 reaches
                   MissingPicture,      // a picture or sprite an episode shows is absent
                   MissingClip,         // a video an episode plays is absent
                   MissingSound,        // music or a sound effect the game or an episode plays is absent
                   MissingEpisode,      // a direction row names an episode file that does not exist
                   MissingText,         // a text code or a line without its text in a language
                   UnusedOption,        // a choice-table row whose group no episode asks
                   BadReference,        // a table row names an item, entry, character, direction or
                                        // choice that does not exist, or a row or value the game
                                        // needs is missing
                   LookEdge,      // (warning) a look effect pans a picture too narrow to cover the screen
                   TemplateText)  // a text written into a screen template with no text-table entry

    std::string file;    // content path of the file the problem is in ("Scripts/SELECT.json")
    std::string folder;  // the content folder the file was read from; "" when it is in none
    int index = 0;       // INDEX of the record or row; 0 when it has none, or for the whole file
    int position = 0;    // its place in the file's list, from 1, used when index is 0; 0: the whole file
    kKIND kind = kKIND::BadFile;
    std::string message;  // what is wrong, for the writer

    // The file as a writer opens it: folder + "/" + file, or the content path alone.
    std::string Location() const { return folder.empty() ? file : folder + "/" + file; }
    // The one-line report: Format(Location(), index, position, message).
    std::string Text() const;
    static std::string Format(std::string_view file, int index, int position, std::string_view message);
    // Whether the finding is a warning (the content works, but shows something a writer would not
    // want) rather than a problem.
    bool IsWarning() const;
};

// The record issues of an episode or table text, as the record readers give them
// ("[7].SCRIPT.SPEED" + "is text, expected a number", element places from 0), as findings of
// `file` (kind BadField): each names the record's INDEX where its element has a usable one (a whole
// number above 0, read by the record rules), its place otherwise, and the field path without the
// element part (an element that is not an object: "is not a record object; the game skips it", as
// the content check says). With `checkNumbers` every object element without an INDEX above 0 (and without an
// issue about it) is a finding too ("has no INDEX above 0; records are numbered from 1"). `text` is
// read again only when there is something to place.
std::vector<ContentFinding> PlaceRecordIssues(const std::string& file, std::string_view text,
                                              const RecordIssues& issues, bool checkNumbers = false);

}  // namespace Quillmoth
