#include "AdoptedHandle.h"

#include "../DbError.h"
#include "base/Platform.h"

#include <QByteArray>
#include <atomic>
#include <sqlite3.h>
#include <utility>

namespace db::sqlite {

struct AdoptedHandle::Watch
{
    std::atomic<bool> closed{false};
    QByteArray name;
};

namespace {

std::atomic<bool> keptLoaded{false};

// SQLite frees the watch function when the connection closes, or when we drop it.
void watchFreed(void *holder) noexcept
{
    auto *watch = static_cast<std::shared_ptr<AdoptedHandle::Watch> *>(holder);
    (*watch)->closed = true;
    delete watch;
}

void watchCalled(sqlite3_context *ctx, int, sqlite3_value **) noexcept
{
    sqlite3_result_null(ctx);
}

// Pins the image holding this code: the host's unload no longer unmaps it.
void keepCodeLoaded()
{
    if (!keptLoaded.exchange(true))
        base::platform::pinLibraryContaining(reinterpret_cast<const void *>(&watchFreed));
}

} // namespace

AdoptedHandle::AdoptedHandle(sqlite3 *handle) : m_handle(handle), m_watch(std::make_shared<Watch>())
{
    // Unique among the live watches: the address is reused only after SQLite has freed its watch.
    m_watch->name = "sumario_handle_watch_" + QByteArray::number(quintptr(m_watch.get()), 16);
    auto *holder = new std::shared_ptr<Watch>(m_watch);
    // On failure SQLite frees the holder itself.
    if (sqlite3_create_function_v2(handle, m_watch->name.constData(), 0, SQLITE_UTF8, holder,
                                   watchCalled, nullptr, nullptr, watchFreed) != SQLITE_OK) {
        throw DatabaseError(QStringLiteral("Cannot watch the host's connection: %1")
                                .arg(QString::fromUtf8(sqlite3_errmsg(handle))),
                            {}, sqlite3_extended_errcode(handle));
    }
}

AdoptedHandle::~AdoptedHandle()
{
    release();
}

bool AdoptedHandle::closed() const
{
    return m_watch->closed;
}

void AdoptedHandle::release(const std::function<bool(sqlite3 *)> &takeOff)
{
    if (std::exchange(m_released, true) || closed())
        return;
    bool allTakenOff = !takeOff || takeOff(m_handle);
    allTakenOff =
        sqlite3_create_function_v2(m_handle, m_watch->name.constData(), 0, SQLITE_UTF8, nullptr,
                                   nullptr, nullptr, nullptr, nullptr) == SQLITE_OK &&
        allTakenOff;
    if (!allTakenOff)
        keepCodeLoaded();
}

bool codeKeptLoaded()
{
    return keptLoaded;
}

} // namespace db::sqlite
