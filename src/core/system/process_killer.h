#pragma once

#include <QtGlobal>

#include "base/provider/provider.h"

// Ends a process by its id (the developer tools' "Kill process on port"). It never signals pid 0
// or below (the caller's process group, or every process), init, or this application itself:
// those throw ArgumentError, whatever a parsed listing said.
class ProcessKiller {
public:
    virtual ~ProcessKiller() = default;

    void kill(qint64 pid);

protected:
    virtual void endProcess(qint64 pid) = 0;
};

// The platform's killer; start-up supplies it.
inline const Provider<ProcessKiller> processKillerProvider{
    "processKillerProvider", Provider<ProcessKiller>::Unimplemented{}};
