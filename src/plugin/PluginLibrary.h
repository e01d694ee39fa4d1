#pragma once

#include "session/PluginContext.h"

#include <QDateTime>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QApplication;

namespace inventory_summary {
class TF_RSumarioInventarioFisico;
}

namespace plugin {

// The library's own application object. It owns the plug-in's context with the shared objects,
// the report windows left open, and the widget application when the host brought none; the
// host's own application is used and never destroyed.
class LibraryApplication
{
public:
    // The toolkit's start: creates the widget application unless the process has one.
    void initialize();
    // The toolkit's end: the application the library created goes, unless a window of the
    // library is still alive (a non-modal report); then it goes when the library unloads.
    void finalize();
    // Frees everything still owned, in the order it was taken, then the application.
    void releaseAll();

    // The context lives from start-up to LibExit or the unload.
    void startContext();
    void endContext();

    // Takes ownership: the object lives until it is freed or the library unloads.
    void own(QObject *object);
    std::vector<QObject *> ownedObjects() const;

    bool createdApplication() const { return m_app != nullptr; }

private:
    void prune();

    QApplication *m_app = nullptr;
    std::unique_ptr<session::PluginContext> m_context;
    std::vector<QPointer<QObject>> m_owned;
};

LibraryApplication &libraryApplication();

// The start-up block, run once when the host loads the library. Touches no database.
void startUp();

// The entry points. They raise exceptions; the exported wrappers catch them.
void DBSync(void *handle);
void Ex_F_RSumarioInventarioFisico(bool modal);
void LibExit();

// Shows a freshly created report window: modal only when the server's clock and the local one
// differ by at most 3 hours, else a warning; the modal window is freed afterwards.
void ExibeSumarioInventarioFisico(inventory_summary::TF_RSumarioInventarioFisico *form, bool modal);

// The host unloads the library: whatever the application object still owns goes now. At
// process exit without an unload, Qt may already be torn down, so nothing is touched.
void unload();

// An error that reached an entry point: shown in a plain error box, as the host shows errors,
// and never passed on. The silent abort shows nothing.
void reportBoundaryError(const std::exception_ptr &error) noexcept;

} // namespace plugin
