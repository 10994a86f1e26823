#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/model/enum_names.h"
#include "core/model/field_change.h"
#include "core/repository/dao/vpn_with_status.h"

// How a run over every server measures each: the TCP connect only, one delay through the core,
// or the whole test with the check sites.
enum class SpeedTestMode { tcp, ping, http };

constexpr EnumDescription<3> describeEnum(SpeedTestMode) {
    return {"SpeedTestMode", {"tcp", "ping", "http"}};
}

// What the speed tester is doing. `started` is the stop signal of every run: a run ends at its next
// server once it is false. The three "clicked" flags say which kind of run is going on, so each
// screen shows its own progress.
struct SpeedTesterState {
    bool started = false;
    // The result of the last best-server search, fastest first.
    std::optional<std::vector<VpnWithStatus>> bestVPNServers;
    std::optional<int> progress;  // 1 to 100 while a run goes on
    std::optional<bool> fastVPNClicked;
    std::optional<bool> startClicked;
    std::optional<bool> yourVPNClicked;
    // One line naming the server under test, for the developer view.
    std::optional<std::string> testLog;

    struct Changes {
        FieldChange<bool> started;
        FieldChange<std::optional<std::vector<VpnWithStatus>>> bestVPNServers;
        FieldChange<std::optional<int>> progress;
        FieldChange<std::optional<bool>> fastVPNClicked;
        FieldChange<std::optional<bool>> startClicked;
        FieldChange<std::optional<bool>> yourVPNClicked;
        FieldChange<std::optional<std::string>> testLog;
    };

    SpeedTesterState copyWith(Changes changes) const;
    std::string toString() const;

    bool operator==(const SpeedTesterState&) const = default;
};
