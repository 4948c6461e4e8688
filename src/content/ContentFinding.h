// ContentFinding.h: one problem the content check found in a content folder.
//
// A finding names the file it is about (the content path, "Scripts/Story/PROLOGUE.json"), the
// folder that file was read from, the record it concerns (the record's or row's INDEX, or 0 for
// the file as a whole) and what kind of problem it is, with a message a writer can act on.
// Thread rule: plain data.
#pragma once

#include <string>

#include "platform/enum.h"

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
                   BadReference)        // a table row names an item, entry, character, direction or
                                        // choice that does not exist, or a row or value the game
                                        // needs is missing

    std::string file;    // content path of the file the problem is in ("Scripts/SELECT.json")
    std::string folder;  // the content folder the file was read from; "" when it is in none
    int index = 0;       // INDEX of the record or row; 0 for the whole file
    kKIND kind = kKIND::BadFile;
    std::string message;  // what is wrong, for the writer

    // The file as a writer opens it: folder + "/" + file, or the content path alone.
    std::string Location() const { return folder.empty() ? file : folder + "/" + file; }
};

}  // namespace Quillmoth
