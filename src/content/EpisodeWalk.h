// EpisodeWalk.h: which records of an episode a player can reach, and whether its choices' branch
// marks lead where the writer meant.
//
// The walk follows the script player's own stepping rules (story/VNScriptManager.inl) over every
// possible path instead of one: it starts at record 1, steps to INDEX + 1 after each record, and at
// a record that asks a choice it goes on along every option of that group (the branch starts after
// the option's caption record, BUTTON_INDEX + 1). While reading a branch it passes over the records
// of the other options' branches exactly as the player does (a record whose SELECT_TYPE differs
// from the one before ends the branch, and the player skips forward to the next record with mark 0).
// A record with an ESCAPE ends its path; a Prologue escape inside a prologue episode does not, since
// the game goes on past it there. A choice whose group has no options stops its path (the player
// would wait forever). The state of the walk is the record shown and whether a branch is being read,
// so every path ends: there are at most two states per record.
//
// Branch checks of one choice (a record with SELECT.GROUP_CODE) asked from the common part:
//   - the group has options in the choice table;
//   - each option's caption record exists, carries a nonzero mark, and no two options share a mark;
//   - the record after a caption exists and carries the caption's mark or 0 (else the option would
//     play another option's branch);
//   - the record that ends an option's branch run carries mark 0 or is another option's caption;
//   - no caption record is ever played as a line.
// Thread rule: pure functions of their arguments; any thread.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/ContentFinding.h"
#include "data/VNStoryData.h"

namespace Quillmoth {

class EpisodeWalk {
public:
    // `records`: the episode (first record of a number wins, as in the player); `options`: the
    // whole choice table; `prologueGoesOn`: a Prologue escape does not end a path (a prologue
    // episode). The arguments must outlive the walk.
    EpisodeWalk(const std::vector<VNStoryData>& records, const std::vector<VNSelectData>& options,
                bool prologueGoesOn);

    // Walks every path and runs the branch checks. Findings carry the record's INDEX and kind; the
    // caller fills in the file.
    std::vector<ContentFinding> Run();

    // After Run: the INDEX of every record shown on some path.
    const std::set<int>& Reached() const { return m_Reached; }
    // After Run: every caption record (BUTTON_INDEX) of an option of a group this episode asks.
    const std::set<int>& Captions() const { return m_Captions; }
    // Whether the record of this INDEX is a caption (after Run).
    bool IsCaption(int index) const { return m_Captions.count(index) != 0; }

private:
    // Where the player stands after showing a record.
    struct State {
        int index = 0;            // INDEX of the record shown
        bool selectTalk = false;  // reading a branch (the player's SelectTalk state)
        bool operator<(const State& o) const {
            return index != o.index ? index < o.index : selectTalk < o.selectTalk;
        }
    };

    const VNStoryData* Find(int index) const;
    static int Mark(const VNStoryData& record) { return record.SCRIPT.SELECT_TYPE; }
    // The player's step from record `prev` to `next` (MoveToNext): the record shown and the new
    // state, or false when there is none.
    bool Step(int prev, int next, bool selectTalk, State& out) const;
    // The first INDEX from `from` on whose record has mark 0; false when a record is missing first.
    bool SkipToCommon(int from, int& out) const;
    std::vector<const VNSelectData*> OptionsOf(int group) const;

    void Walk(std::vector<ContentFinding>& findings);
    void CheckChoice(const VNStoryData& choice, std::vector<ContentFinding>& findings);
    void Add(std::vector<ContentFinding>& findings, int index, ContentFinding::kKIND kind,
             std::string message);

    const std::vector<VNStoryData>& m_Records;    // the episode
    const std::vector<VNSelectData>& m_Options;   // the choice table
    bool m_PrologueGoesOn = false;                // a Prologue escape does not end a path
    std::map<int, const VNStoryData*> m_ByIndex;  // records by INDEX, the first of a number
    std::set<int> m_Reached;                      // records shown on some path
    std::set<int> m_Captions;                     // caption records of the groups asked here
    std::set<int> m_ReportedMarks;                // records already reported for a mark, once each
};

}  // namespace Quillmoth
