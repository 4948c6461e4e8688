/*
 * Looks up item types and values by key in two maps; a missing item gives none, a missing value 0.
 */
#include "tables/TableSet.h"

namespace Quillmoth {

std::optional<int32_t> TableSet::ItemType(int32_t itemCode) const {
    const auto it = m_ItemTypes.find(itemCode);
    if (it == m_ItemTypes.end()) return std::nullopt;
    return it->second;
}

int32_t TableSet::Value(int32_t key) const {
    const auto it = m_Values.find(key);
    return it == m_Values.end() ? 0 : it->second;
}

}  // namespace Quillmoth
