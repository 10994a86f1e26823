#pragma once

#include <optional>
#include <string>

// What the home screen shows of a running server test: whether a run goes on, how far it is,
// whether it searches on behalf of the start button, and the developer view's line.
struct TesterProgress {
    bool started = false;
    std::optional<int> progress;
    bool startClicked = false;
    std::optional<std::string> testLog;

    bool operator==(const TesterProgress&) const = default;
};
