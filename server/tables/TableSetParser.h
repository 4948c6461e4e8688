// TableSetParser.h: the seam between the server and the shared table definitions.
//
// An upload (or a development folder) arrives as sheet texts by upload name; a parser turns them into
// a ServerTables or refuses the whole set with the list of what is wrong ("Scripts/SHOP: element 3 (301),
// field REWARD[0].ITEM_CODE: item 999 is not in Scripts/ITEM"). The server takes any parser;
// SheetTableSetParser is the one it uses.
// Thread rule: Parse is a pure function of its arguments; any thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tables/ServerTables.h"

namespace Quillmoth {

class TableSetParser {
public:
    virtual ~TableSetParser() = default;
    // The parsed set, or none with at least one entry in `problems`.
    virtual std::shared_ptr<ServerTables> Parse(int32_t serverVersion,
                                                const std::map<std::string, std::string>& sheets,
                                                std::vector<std::string>& problems) const = 0;
};

}  // namespace Quillmoth
