#pragma once

#include <vector>

#include "core/system/process_killer.h"

// Records the ids it was asked to end and ends nothing.
class RecordingProcessKiller final : public ProcessKiller {
public:
    std::vector<qint64> ended;

protected:
    void endProcess(qint64 pid) override { ended.push_back(pid); }
};
