#pragma once

#include <functional>
#include <memory>

struct sqlite3;

namespace db::sqlite {

// A connection the host lent us. SQLite tells us when the host closes it (it frees a function
// registered for that purpose), so nothing of ours touches the handle afterwards, whatever the
// order in which the host closes, reconnects and calls LibExit.
class AdoptedHandle
{
public:
    // Raises db::DatabaseError when SQLite refuses the watch.
    explicit AdoptedHandle(sqlite3 *handle);
    // Releases with nothing of the caller's to take off.
    ~AdoptedHandle();
    AdoptedHandle(const AdoptedHandle &) = delete;
    AdoptedHandle &operator=(const AdoptedHandle &) = delete;

    sqlite3 *handle() const { return m_handle; }
    // Whether the host has closed the handle; it must not be touched then.
    bool closed() const;

    // Takes off what takeOff removes (it answers whether SQLite let it), then the watch; nothing
    // when the host has closed the handle already. SQLite refuses to drop a function while any
    // statement on the connection is running, a host's cursor included; what stays registered
    // then calls into this code until the host closes its handle, so the code is kept loaded
    // for the rest of the process instead.
    void release(const std::function<bool(sqlite3 *)> &takeOff = {});

    struct Watch; // shared with SQLite, which outlives us when the host closes late

private:
    sqlite3 *m_handle;
    std::shared_ptr<Watch> m_watch;
    bool m_released = false;
};

// Whether a release has kept the code loaded: an unload by the host then leaves this library's
// image in place, and loading it again runs none of its start-up.
bool codeKeptLoaded();

} // namespace db::sqlite
