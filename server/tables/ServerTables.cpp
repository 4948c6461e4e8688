#include "tables/ServerTables.h"

namespace Quillmoth {

std::optional<int32_t> ServerTables::ItemType(int32_t itemCode) const {
    const auto it = m_ItemTypes.find(itemCode);
    if (it == m_ItemTypes.end()) return std::nullopt;
    return it->second;
}

int32_t ServerTables::Value(int32_t key) const {
    const auto it = m_Values.find(key);
    return it == m_Values.end() ? 0 : it->second;
}

}  // namespace Quillmoth
