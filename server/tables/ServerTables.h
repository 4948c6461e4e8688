// ServerTables.h: one validated, immutable set of static tables for one server version.
//
// A table set is made only by a TableSetParser that checked it whole (every sheet parsed, every
// cross-reference present, every VALUE key the server applies present). Requests hold a shared
// pointer to the set that was current when they started, so an upload that replaces it never changes
// the tables under a running request.
// Thread rule: immutable; any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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
    // VALUE of a key; 0 when absent (the parser requires the keys the server applies).
    int32_t Value(int32_t key) const;
    const std::vector<int32_t>& MissionIndexes() const { return m_Missions; }
    // The starting inventory granted to a new player beyond the default costume (the SERVER_REWARD rows of
    // TYPE 1).
    const std::vector<ItemGrant>& StartingItems() const { return m_StartingItems; }

    // The sheets by upload name, their text as uploaded.
    const std::map<std::string, std::string>& Sheets() const { return m_Sheets; }
    const std::map<std::string, SheetInfo>& Manifest() const { return m_Manifest; }

private:
    friend class SheetTableSetParser;

    int32_t m_ServerVersion = 0;
    int64_t m_Revision = 0;
    std::unordered_map<int32_t, int32_t> m_ItemTypes;
    std::unordered_map<int32_t, int32_t> m_Values;
    std::vector<int32_t> m_Missions;
    std::vector<ItemGrant> m_StartingItems;
    std::map<std::string, std::string> m_Sheets;
    std::map<std::string, SheetInfo> m_Manifest;

public:
    // Sets the revision the store gave the set (the parser leaves it 0).
    void SetRevision(int64_t revision) { m_Revision = revision; }
};

}  // namespace Quillmoth
