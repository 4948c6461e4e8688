// ServerTables.h: one validated, immutable set of static tables for one server version.
//
// A table set is made only by a TableSetParser that checked it whole with the game's own rules (every
// sheet read by the shared TableSet without an issue, every cross-reference and VALUE key the shared
// TableCheck asks for present). The shared TableSet stays available to request handlers. Requests hold a
// shared pointer to the set that was current when they started, so an upload that replaces it never changes
// the tables under a running request.
// Thread rule: immutable; any thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/TableSet.h"
#include "platform/record.h"

namespace Quillmoth {

struct ItemGrant {
    int32_t itemCode = 0;
    int32_t qty = 0;
};

struct SheetInfo {
    std::string sha256;  // hex of the sheet's text
    int64_t rows = 0;
    int64_t bytes = 0;
};

class ServerTables {
public:
    int32_t ServerVersion() const { return m_ServerVersion; }
    int64_t Revision() const { return m_Revision; }

    // The item's type (ItemData.kTYPE), or none when no item has that code.
    std::optional<int32_t> ItemType(int32_t itemCode) const;
    // VALUE of a key; 0 when absent (the check requires the keys the game reads).
    int32_t Value(int32_t key) const;
    const std::vector<int32_t>& MissionIndexes() const { return m_Missions; }
    // The starting inventory granted to a new player beyond the default costume (the SERVER_REWARD rows of
    // TYPE 1).
    const std::vector<ItemGrant>& StartingItems() const { return m_StartingItems; }

    // The sheets by upload name, their text as uploaded.
    const std::map<std::string, std::string>& Sheets() const { return m_Sheets; }
    const std::map<std::string, SheetInfo>& Manifest() const { return m_Manifest; }
    // The tables as the game reads them (never null for a set made by a parser).
    const TableSet& Tables() const { return *m_Tables; }
    const std::shared_ptr<const TableSet>& SharedTables() const { return m_Tables; }

private:
    friend class SheetTableSetParser;

    int32_t m_ServerVersion = 0;
    int64_t m_Revision = 0;
    std::shared_ptr<const TableSet> m_Tables = std::make_shared<const TableSet>();
    std::vector<int32_t> m_Missions;
    std::vector<ItemGrant> m_StartingItems;
    std::map<std::string, std::string> m_Sheets;
    std::map<std::string, SheetInfo> m_Manifest;

public:
    // Sets the revision the store gave the set (the parser leaves it 0).
    void SetRevision(int64_t revision) { m_Revision = revision; }
};

}  // namespace Quillmoth
