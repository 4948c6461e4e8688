// SheetTableSetParser.h: parses and cross-checks a whole set of table sheets.
//
// Every sheet is one JSON array of objects (absent keys take their defaults, unknown keys are
// ignored). The parser knows the sheets the game and the server use and refuses any other name
// ("STRING_*" text tables are accepted as they are). ITEM and VALUE are required; the others are
// optional, but a reference into a sheet that is absent is as dangling as one to a missing row.
// Checked: the key fields' types and ranges, duplicate keys, every item code, shop entry, mission,
// character, direction, choice group and option referenced, and the VALUE keys the server applies.
// Thread rule: pure; any thread.
#pragma once

#include "tables/TableSetParser.h"

namespace Quillmoth {

class SheetTableSetParser final : public TableSetParser {
public:
    // The VALUE keys the server applies; an upload without any of them is refused.
    static const std::vector<int32_t>& RequiredValueKeys();
    static bool KnownSheet(const std::string& name);

    std::shared_ptr<ServerTables> Parse(int32_t serverVersion,
                                        const std::map<std::string, std::string>& sheets,
                                        std::vector<std::string>& problems) const override;
};

}  // namespace Quillmoth
