/*
 * Answers item-type and value lookups from the shared TableSet, turning its null for an unknown
 * item into an empty optional.
 */
#include "tables/ServerTables.h"

namespace Quillmoth {

std::optional<int32_t> ServerTables::ItemType(int32_t itemCode) const {
    const ItemData* item = m_Tables->GetItemData(itemCode);
    if (!item) return std::nullopt;
    return static_cast<int32_t>(item->ITEM_TYPE);
}

int32_t ServerTables::Value(int32_t key) const {
    return m_Tables->GetValue(key);
}

}  // namespace Quillmoth
