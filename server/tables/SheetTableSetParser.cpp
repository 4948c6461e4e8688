/*
 * Turns uploaded sheet texts into one ServerTables, or into null with messages in `problems`. Each
 * sheet is read into a TableSet while its text and manifest entry go into the result; the
 * cross-check between sheets runs only if reading raised no problem. The mission and starting-item
 * lists are drawn from the tables last, after both checks. `problems` must be empty on entry,
 * since a message already in it makes the result null.
 */
#include "tables/SheetTableSetParser.h"

#include <set>

#include "Crypto.h"
#include "JsonLimits.h"
#include "data/TableCheck.h"

namespace Quillmoth {

namespace {

// At most this many problems are reported for one upload.
constexpr size_t kMaxProblems = 200;

// The prefix has 7 characters, so "STRING_" alone is refused and "STRING_A" is accepted.
bool IsTextSheet(const std::string& name) {
    return name.rfind("STRING_", 0) == 0 && name.size() > 7;
}

void Problem(std::vector<std::string>& problems, std::string text) {
    if (problems.size() < kMaxProblems) problems.push_back(std::move(text));
}

}  // namespace

std::shared_ptr<ServerTables> SheetTableSetParser::Parse(int32_t serverVersion,
                                                         const std::map<std::string, std::string>& sheets,
                                                         std::vector<std::string>& problems) const {
    using kSHEET = TableSet::kSHEET;
    auto set = std::make_shared<ServerTables>();
    set->m_ServerVersion = serverVersion;
    auto tables = std::make_shared<TableSet>();
    std::set<kSHEET> uploaded;
    for (const auto& [name, text] : sheets) {
        const bool isText = IsTextSheet(name);
        const std::optional<kSHEET> sheet = isText ? std::nullopt : TableSet::SheetByName(name);
        // A name with a slash is refused even when SheetByName knows it.
        if (!isText && (!sheet || name.find('/') != std::string::npos)) {
            Problem(problems, name + ": is not a sheet of this game");
            continue;
        }
        // The server's own nesting limit first: the text comes from outside.
        const Json rows = JsonLimits::Parse(text, 16);
        if (rows.is_discarded()) {
            Problem(problems, name + ": is not JSON text");
            continue;
        }
        // A text sheet that is not an array, such as an object, counts as one row.
        int64_t rowCount = rows.is_array() ? int64_t(rows.size()) : 1;
        if (sheet) {
            // Map names are unique, so this catches two different names that SheetByName maps to
            // the same sheet.
            if (!uploaded.insert(*sheet).second) {
                Problem(problems, name + ": appears twice");
                continue;
            }
            tables->ReadSheet(*sheet, text);
            rowCount = int64_t(tables->RowCount(*sheet));
        }
        set->m_Sheets[name] = text;
        set->m_Manifest[name] = {Crypto::Hex(Crypto::Sha256(text)), rowCount, int64_t(text.size())};
    }
    for (const auto& [required, name] :
         {std::pair{kSHEET::ITEM, "ITEM"}, std::pair{kSHEET::VALUE, "VALUE"}}) {
        if (!uploaded.count(required))
            Problem(problems, std::string(name) + ": is missing (every table set needs it)");
    }
    // Sheets the upload lacks read as empty tables; only ITEM and VALUE are required.
    const size_t readIssues = tables->Issues().size();
    for (const kSHEET sheet : TableSet::AllSheets()) {
        if (!uploaded.count(sheet)) tables->MarkMissing(sheet);
    }
    // Stops at the count taken before MarkMissing, so an issue raised there for an absent optional
    // sheet would not refuse the upload.
    for (size_t i = 0; i < readIssues; ++i)
        Problem(problems, tables->Issues()[i].Text());
    if (!problems.empty()) return nullptr;

    TableCheckInput input;
    input.sheets.assign(uploaded.begin(), uploaded.end());
    for (const TableFinding& finding : TableCheck::Check(*tables, input))
        Problem(problems, finding.Text());
    if (!problems.empty()) return nullptr;

    for (const MissionData& mission : tables->m_ListOfMissionData) {
        if (mission.INDEX != 0) set->m_Missions.push_back(mission.INDEX);
    }
    for (const ServerRewardData& row : tables->m_ListOfServerRewardData) {
        if (row.TYPE != ServerRewardData::kTYPE::Start) continue;
        for (const ItemQtyData& grant : row.REWARD) {
            // An item granted by two rows is listed twice; the quantities are not summed.
            if (grant.QTY > 0) set->m_StartingItems.push_back({grant.ITEM_CODE, grant.QTY});
        }
    }
    // Moved last because the loops above still read through `tables`, which is null afterwards.
    set->m_Tables = std::move(tables);
    return set;
}

}  // namespace Quillmoth
