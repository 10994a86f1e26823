#pragma once

#include <cstddef>

#include <QtGlobal>

#include "base/async/async_mutex.h"
#include "feature/add_server/refused_links.h"

// What one run of the import learns while its links are parsed, and the lock that keeps their
// location look-ups one at a time. Each import of the add-server screen and each subscription
// refresh has its own, so no run inherits the share choice or the failures of another.
struct ImportContext {
    ImportContext() = default;
    explicit ImportContext(bool isPublicRows) : isPublic(isPublicRows) {}
    Q_DISABLE_COPY_MOVE(ImportContext)

    // New rows are public servers. A bulk import, or an own link that says it is private, turns
    // it off for the rows built after that.
    bool isPublic = false;
    // A name did not resolve: the later links skip resolution.
    bool ipLookUpError = false;
    // The location service failed: the later links skip it.
    bool httpRequestError = false;
    // Links of this run that failed so far.
    std::size_t failedLinks = 0;
    // The same, by why.
    RefusedLinks refused;
    // The run sent its one crash report.
    bool reported = false;
    AsyncMutex locationLock;
};
