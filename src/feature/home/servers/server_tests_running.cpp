/*
 * Keeps the running ids by copying the set, changing the copy and publishing it through setState.
 */
#include "feature/home/servers/server_tests_running.h"

void ServerTestsRunning::begin(const std::string& id) {
    auto next = state();
    next.insert(id);
    setState(std::move(next));
}

void ServerTestsRunning::end(const std::string& id) {
    auto next = state();
    next.erase(id);
    setState(std::move(next));
}
