/*
 * Passes calls on to another VpnChannel, but parks those that start a core on a Completer each
 * until open() completes them.
 */
#include "data_files_gated_channel.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace {

// The methods whose work runs a proxy core.
bool startsACore(const std::string& method) {
    static constexpr std::array<std::string_view, 3> methods = {
        "startVpn", "measureOutboundDelayAndResponseSize", "startMeasurementCore"};
    return std::find(methods.begin(), methods.end(), method) != methods.end();
}

}  // namespace

DataFilesGatedChannel::DataFilesGatedChannel(std::shared_ptr<VpnChannel> channel)
    : m_channel(std::move(channel)) {}

void DataFilesGatedChannel::open() {
    m_open = true;
    // The list is emptied before the first completion, so a call made by a resumed waiter cannot
    // change the vector being walked; with m_open already set, such a call is not parked either.
    for (const auto& waiting : std::exchange(m_waiting, {})) {
        waiting->complete(true);
    }
}

QCoro::Task<QVariant> DataFilesGatedChannel::invoke(std::string method, Arguments arguments) {
    // The channel lives as long as the container, which outlives every caller's wait.
    const std::shared_ptr<VpnChannel> channel = m_channel;
    // Tested once, before the wait. After it the coroutine uses only its own copy of the channel
    // pointer.
    if (!m_open && startsACore(method)) {
        auto waiting = std::make_shared<Completer<bool>>();
        m_waiting.push_back(waiting);
        auto opened = waiting->future();
        co_await std::move(opened);
    }
    auto invocation = channel->invoke(std::move(method), std::move(arguments));
    co_return co_await std::move(invocation);
}
