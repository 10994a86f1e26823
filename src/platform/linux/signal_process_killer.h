#pragma once

#include "core/system/process_killer.h"

// Ends a process with SIGTERM, so that it may still clean up.
class SignalProcessKiller final : public ProcessKiller {
protected:
    void endProcess(qint64 pid) override;
};
