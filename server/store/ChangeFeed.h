// ChangeFeed.h: how a server instance learns that another instance changed a record every instance
// serves from memory: a table set, the platform records, the notices, or an account (disabled,
// deleted, its tokens revoked).
//
// An engine whose database several instances share provides a feed; a single-instance engine needs
// none (every change is made by the instance itself). The listener runs on the feed's own thread and
// must not block for long; it reloads what changed from the store. A change may be reported more than
// once, and after a lost connection the feed reports whatever it cannot rule out, so the listener
// treats every report as "reload this", never as a delta.
// Thread rule: Start and Stop from the owning thread; the listener on the feed's thread.
#pragma once

#include <functional>
#include <string>

namespace Quillmoth {

enum class ChangeKind { Tables, Platforms, Notices, Account };

struct Change {
    ChangeKind kind = ChangeKind::Tables;
    std::string key;  // the server version of a table set, the uid of an account; empty otherwise
};

class ChangeFeed {
public:
    using Listener = std::function<void(const Change&)>;
    virtual ~ChangeFeed() = default;
    // Starts delivering changes made after this call; false with `error` when the feed cannot start.
    virtual bool Start(Listener listener, std::string& error) = 0;
    virtual void Stop() = 0;
};

}  // namespace Quillmoth
