/*
 * Follows the paths a player can take through one episode's records and reports choices and branch
 * marks that would lead the player astray. Run first gathers the caption records, then puts the
 * choices through CheckChoice, and last lets Walk explore from record 1. Walk is a breadth-first
 * search whose moves come from Step and SkipToCommon; it leaves the numbers it got to in
 * m_Reached. Both stages share m_ReportedMarks, so their order decides which message a record gets
 * when both would report it.
 */
#include "content/EpisodeWalk.h"

#include <climits>
#include <deque>

namespace Quillmoth {

namespace {

using kKIND = ContentFinding::kKIND;

// index + 1, unless that would not fit (record numbers come from content).
bool Following(int index, int& out) {
    // Adding 1 to INT_MAX is undefined behaviour, so the sum is never formed; `out` stays
    // untouched, and callers take false as having no next record.
    if (index == INT_MAX) return false;
    out = index + 1;
    return true;
}

std::string Text(int value) {
    return std::to_string(value);
}

}  // namespace

EpisodeWalk::EpisodeWalk(const std::vector<VNStoryData>& records, const std::vector<VNSelectData>& options,
                         bool prologueGoesOn)
    : m_Records(records), m_Options(options), m_PrologueGoesOn(prologueGoesOn) {
    // m_ByIndex holds pointers into m_Records, so those elements must stay in place for as long as
    // this object is used.
    for (const VNStoryData& r : m_Records)
        m_ByIndex.emplace(r.INDEX, &r);  // the first of a number wins
}

const VNStoryData* EpisodeWalk::Find(int index) const {
    auto it = m_ByIndex.find(index);
    return it == m_ByIndex.end() ? nullptr : it->second;
}

// An unknown group gives an empty list, which CheckChoice reports and Walk treats as the end of a
// path.
std::vector<const VNSelectData*> EpisodeWalk::OptionsOf(int group) const {
    std::vector<const VNSelectData*> out;
    for (const VNSelectData& o : m_Options) {
        if (o.GROUP_CODE == group) out.push_back(&o);
    }
    return out;
}

void EpisodeWalk::Add(std::vector<ContentFinding>& findings, int index, kKIND kind, std::string message) {
    ContentFinding f;
    f.index = index;
    f.kind = kind;
    f.message = std::move(message);
    findings.push_back(std::move(f));
}

// ==== the player's steps ===========================================================================

bool EpisodeWalk::SkipToCommon(int from, int& out) const {
    // `from` is a copy and `out` is written only on success, so Step can pass one variable for
    // both. A gap in the numbers before the next unmarked record makes the skip fail, which ends
    // the path.
    int index = from;
    for (;;) {
        const VNStoryData* r = Find(index);
        if (!r) return false;
        if (Mark(*r) == 0) break;
        if (!Following(index, index)) return false;
    }
    out = index;
    return true;
}

// Only with `selectTalk` set, after entering through an option, does a change of mark matter;
// without it records play in number order whatever their marks. With 7 and 8 marked 1, 9 and 10
// marked 2 and 11 unmarked, the step from 8 to 9 lands on 11 and clears the flag.
bool EpisodeWalk::Step(int prev, int next, bool selectTalk, State& out) const {
    const VNStoryData* data = Find(next);
    if (!data) return false;
    int index = next;
    if (selectTalk) {
        const VNStoryData* before = Find(prev);
        const int b = before ? Mark(*before) : 0;
        if (b != 0 && b != Mark(*data)) {
            // The branch being read has ended: the other options' branches are passed over.
            if (!SkipToCommon(index, index)) return false;
            selectTalk = false;
        }
    }
    out = State{index, selectTalk};
    return true;
}

// ==== the walk ======================================================================================

std::vector<ContentFinding> EpisodeWalk::Run() {
    std::vector<ContentFinding> findings;
    m_Reached.clear();
    m_Captions.clear();
    m_ReportedMarks.clear();
    // Goes over m_Records rather than m_ByIndex, so the captions asked by a record with a repeated
    // number count too.
    for (const VNStoryData& r : m_Records) {
        if (r.SELECT.GROUP_CODE == 0) continue;
        for (const VNSelectData* o : OptionsOf(r.SELECT.GROUP_CODE))
            m_Captions.insert(o->BUTTON_INDEX);
    }
    // The choices in record order (the record the player finds for each number).
    for (const auto& [index, r] : m_ByIndex) {
        if (r->SELECT.GROUP_CODE != 0) CheckChoice(*r, findings);
    }
    Walk(findings);
    return findings;
}

void EpisodeWalk::Walk(std::vector<ContentFinding>& findings) {
    // A record can go on differently with and without `selectTalk`, so the two are separate
    // states. Each is queued once, which ends the search even when options lead back to earlier
    // records.
    std::set<State> seen;
    std::deque<State> pending;
    auto visit = [&](const State& s) {
        if (seen.insert(s).second) pending.push_back(s);
    };

    State first;
    if (Step(0, 1, false, first)) visit(first);  // Play: record 1, not in a branch
    while (!pending.empty()) {
        const State s = pending.front();
        pending.pop_front();
        m_Reached.insert(s.index);
        const VNStoryData& r = *Find(s.index);

        if (r.ESCAPE != VNStoryData::kESCAPE::None) {
            // The game goes on past a Prologue marker inside a prologue, unless a choice waits there.
            const bool goesOn =
                m_PrologueGoesOn && r.ESCAPE == VNStoryData::kESCAPE::Prologue && r.SELECT.GROUP_CODE == 0;
            // The record already counts as reached, but the path stops here; a choice on an ESCAPE
            // record is never followed.
            if (!goesOn) continue;
        }
        if (r.SELECT.GROUP_CODE != 0) {
            // Each option enters its branch after its caption record (MoveToSelect).
            for (const VNSelectData* o : OptionsOf(r.SELECT.GROUP_CODE)) {
                int start = 0;
                if (!Following(o->BUTTON_INDEX, start)) continue;
                const VNStoryData* next = Find(start);
                if (!next) continue;
                State to;
                if (Mark(r) != 0 && Mark(r) != Mark(*next)) {
                    // A choice inside a branch whose option leaves that branch: on in the common part.
                    int common = 0;
                    // From a choice marked 1 to an option whose records 21 and 22 are marked 2,
                    // play resumes at an unmarked 23 with the flag off.
                    if (SkipToCommon(start, common) && Step(s.index, common, false, to)) visit(to);
                } else if (Step(s.index, start, true, to)) {
                    visit(to);
                }
            }
            // The record after a choice is not tried, since play goes on only through an option.
            continue;
        }
        int next = 0;
        State to;
        if (Following(s.index, next) && Step(s.index, next, s.selectTalk, to)) visit(to);
    }

    // Marks can look right choice by choice and still lead here. If caption 6 is followed by an
    // unmarked 7 and then caption 8, Step sees no branch ending at 7 and plays 8.
    for (int caption : m_Captions) {
        if (m_Reached.count(caption) && m_ReportedMarks.insert(caption).second) {
            Add(findings, caption, kKIND::BranchMark,
                "caption record " + Text(caption) +
                    " is played as a line on some path; a caption is only an option's button text");
        }
    }
}

// ==== branch checks =================================================================================

void EpisodeWalk::CheckChoice(const VNStoryData& choice, std::vector<ContentFinding>& findings) {
    const int group = choice.SELECT.GROUP_CODE;
    const std::vector<const VNSelectData*> options = OptionsOf(group);
    const std::string where = " (choice group " + Text(group) + ")";
    if (options.empty()) {
        Add(findings, choice.INDEX, kKIND::UnknownChoiceGroup,
            "asks choice group " + Text(group) + ", which has no options in the choice table");
        return;
    }
    // A choice inside a branch follows other rules (its options go on in that branch or leave it);
    // the walk covers where they lead.
    const bool fromCommon = Mark(choice) == 0;
    std::map<int, int> markOwner;  // mark -> SELECT_INDEX of the first option that carries it
    std::set<int> captionsOfGroup;
    for (const VNSelectData* o : options)
        captionsOfGroup.insert(o->BUTTON_INDEX);

    for (const VNSelectData* o : options) {
        const std::string option = "option " + Text(o->SELECT_INDEX) + where;
        const VNStoryData* caption = Find(o->BUTTON_INDEX);
        if (!caption) {
            Add(findings, choice.INDEX, kKIND::MissingCaption,
                option + " names caption record " + Text(o->BUTTON_INDEX) +
                    ", which this episode does not have");
            continue;
        }
        if (!fromCommon) continue;
        const int mark = Mark(*caption);
        if (mark == 0) {
            Add(findings, caption->INDEX, kKIND::BranchMark,
                "caption record of " + option +
                    " has SELECT_TYPE 0; a caption carries its branch's nonzero mark");
            // The checks below compare records with this mark, so they need a nonzero one.
            continue;
        }
        // Step notices the end of a branch only by a change of mark. If captions 6 and 9 both had
        // mark 1, a player in 7 and 8 would run straight on into 9.
        if (auto [it, fresh] = markOwner.emplace(mark, o->SELECT_INDEX); !fresh) {
            Add(findings, caption->INDEX, kKIND::BranchMark,
                "caption record of " + option + " has SELECT_TYPE " + Text(mark) + ", the same as option " +
                    Text(it->second) + "; the options of one choice need different marks");
        }
        int start = 0;
        const VNStoryData* first = Following(caption->INDEX, start) ? Find(start) : nullptr;
        if (!first) {
            Add(findings, caption->INDEX, kKIND::BranchMark,
                "the branch of " + option + " would start after its caption record " + Text(caption->INDEX) +
                    ", where there is no record");
            continue;
        }
        // Mark 0 is accepted here: the option has no lines of its own and leads directly into the
        // common part.
        if (Mark(*first) != 0 && Mark(*first) != mark) {
            if (m_ReportedMarks.insert(first->INDEX).second) {
                Add(findings, first->INDEX, kKIND::BranchMark,
                    "starts the branch of " + option + " with SELECT_TYPE " + Text(Mark(*first)) +
                        " instead of the caption's " + Text(mark) +
                        " (or 0); the option would play another branch");
            }
            continue;
        }
        // The run of the branch, then the record that ends it.
        int index = start;
        const VNStoryData* r = first;
        while (r && Mark(*r) == mark) {
            if (!Following(index, index)) {
                r = nullptr;
                break;
            }
            r = Find(index);
        }
        // A null `r` (no further record), an unmarked record or another caption of this group is a
        // normal end. With 7 and 8 marked 1, a 9 marked 3 that is no caption of the group is
        // reported, once even if several branches run into it.
        if (r && Mark(*r) != 0 && !captionsOfGroup.count(r->INDEX) &&
            m_ReportedMarks.insert(r->INDEX).second) {
            Add(findings, r->INDEX, kKIND::BranchMark,
                "follows the branch of " + option + " with SELECT_TYPE " + Text(Mark(*r)) +
                    " but is no option's caption; the player passes over it (only mark 0 ends a branch)");
        }
    }
}

}  // namespace Quillmoth
