/*
 * Probes a port by opening TCP connections to it. awaitListening() repeats short attempts on
 * loopback and, after each one that fails, checks that the context and the core are still there
 * before it pauses.
 */
#include "platform/core_host/inbound_probe.h"

#include <algorithm>

#include "core/network/tcp_connect.h"

namespace InboundProbe {

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

milliseconds remaining(SteadyClock::time_point deadline) {
    return std::max(milliseconds(0),
                    std::chrono::duration_cast<milliseconds>(deadline - SteadyClock::now()));
}

}  // namespace

QCoro::Task<bool> accepts(std::string address, int port, std::chrono::milliseconds timeout) {
    return TcpConnect::opens(std::move(address), static_cast<std::uint16_t>(port), timeout);
}

QCoro::Task<bool> awaitListening(int port, SteadyClock::time_point deadline,
                                 std::function<bool()> running, Clock& clock,
                                 QPointer<QObject> context) {
    constexpr milliseconds attemptTimeout(250);
    constexpr milliseconds pause(1);
    // A caller may pass no context at all; only one that was there and has gone ends the wait.
    const bool hadContext = !context.isNull();
    while (remaining(deadline) > milliseconds(0)) {
        // Neither an attempt nor a pause may outlast the deadline: with 100 ms left, the attempt
        // gets 100 ms, not 250.
        auto probing = accepts("127.0.0.1", port, std::min(remaining(deadline), attemptTimeout));
        const bool accepted = co_await std::move(probing);
        if (accepted) {
            co_return true;
        }
        if ((hadContext && context.isNull()) || !running()) {
            co_return false;
        }
        auto sleeping = clock.sleepFor(std::min(remaining(deadline), pause), context);
        const bool alive = co_await std::move(sleeping);
        if (!alive) {
            co_return false;
        }
    }
    co_return false;
}

}  // namespace InboundProbe
