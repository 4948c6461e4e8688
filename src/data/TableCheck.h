// TableCheck.h: the cross-references of a TableSet: every item code, shop entry, mission,
// character, direction, choice, attendance row and text id a row names exists; every tuning value
// the game reads is present; the server tables match the story.
//
// One check for every reader of the tables: quillmoth-check runs it on the content folders (with
// the content text table and the choice groups each episode asks), the server runs it on every
// upload (without texts and episodes). Findings name the sheet, the row (its position and key) and
// the field, with a message an operator or writer can act on.
// Thread rule: pure function of its arguments.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/TableSet.h"
#include "platform/enum.h"

namespace Quillmoth {

struct TableFinding {
    QM_NESTED_ENUM(kKIND, Reference = 0, Text = 1)
    std::string sheet;              // sheet path ("Scripts/SHOP")
    int element = -1;               // row position in the sheet; -1 for the sheet as a whole
    int key = 0;                    // the row's key (INDEX, ITEM_CODE, ...); 0 when it has none
    std::string field;              // the field concerned ("REWARD[1].ITEM_CODE"); "" for the row
    std::string message;            // what is wrong
    kKIND kind = kKIND::Reference;  // Text: a text id without its text; Reference: anything else
    // "Scripts/SHOP: element 3 (301), field REWARD[0].ITEM_CODE: item 999 is not in Scripts/ITEM"
    std::string Text() const;
};

struct TableCheckInput {
    // Text ids of the content text table that have all four languages; null: texts not checked.
    const std::set<int>* texts = nullptr;
    // Per direction file name, the choice groups its episode asks in record order; null: the
    // derived EPISODE_SELECT is not compared with the episodes.
    const std::map<std::string, std::vector<int>>* episodeGroups = nullptr;
    // Which sheets to check (sheets not loaded are reported as missing); empty: every sheet.
    std::vector<TableSet::kSHEET> sheets;
};

class TableCheck {
public:
    static std::vector<TableFinding> Check(const TableSet& tables, const TableCheckInput& input = {});
};

}  // namespace Quillmoth
