// SheetTableSetParser.h: reads and cross-checks a whole set of table sheets with the game's rules.
//
// Every sheet the game knows is read by the shared TableSet (absent keys take their defaults, unknown
// keys are ignored; a wrong-typed field or an element that is not an object is an issue) and the
// whole set is then cross-checked by the shared TableCheck (item codes, shop entries, missions,
// characters, directions, choices, the fixed items and entries, every VALUE key the game reads),
// without the content texts and episodes, which an upload does not carry. "STRING_*" text tables are
// accepted as they are; any other name is refused. ITEM and VALUE are required; the others are
// optional, but a reference into a sheet that is absent is as dangling as one to a missing row.
// Thread rule: pure; any thread.
#pragma once

#include "tables/TableSetParser.h"

namespace Quillmoth {

class SheetTableSetParser final : public TableSetParser {
public:
    std::shared_ptr<ServerTables> Parse(int32_t serverVersion,
                                        const std::map<std::string, std::string>& sheets,
                                        std::vector<std::string>& problems) const override;
};

}  // namespace Quillmoth
