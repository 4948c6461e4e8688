// StoreFactory.h: the engine behind the Store, and its change feed, as the settings name them.
//
// "sqlite" (the default): one database file in the data folder, no feed (one instance makes every
// change). "postgres": the database of --pg, shared by any number of instances, with a feed so that
// each instance learns of the table sets, platform records and accounts changed by the others.
// Thread rule: called while the server starts.
#pragma once

#include <memory>
#include <string>

#include "ServerConfig.h"
#include "store/ChangeFeed.h"
#include "store/Store.h"

namespace Quillmoth {

class StoreFactory {
public:
    static std::unique_ptr<Store> Make(const ServerConfig& config);
    // The feed of an engine shared by several instances; null for one that is not.
    static std::unique_ptr<ChangeFeed> MakeFeed(const ServerConfig& config);
    // The settings of the engine named by --store are complete and safe; false with `error`.
    static bool Check(const ServerConfig& config, std::string& error);
};

}  // namespace Quillmoth
