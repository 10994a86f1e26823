#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QByteArray>

#include "base/provider/provider.h"

// The in-memory log of the run: the most recent log lines, oldest first, shown by the developer
// tools and attached to every crash report. It keeps at most `capacity` lines and drops the oldest
// beyond that, so a long run cannot grow it without bound. Lines may be added from any thread.
class DebugOverlayRepository final {
public:
    static constexpr std::size_t defaultCapacity = 5000;

    explicit DebugOverlayRepository(std::size_t capacity = defaultCapacity);
    Q_DISABLE_COPY_MOVE(DebugOverlayRepository)

    void add(std::string line);

    std::size_t size() const;
    // The line at that position, oldest first; RangeError outside the list.
    std::string getLogByIndex(std::size_t index) const;
    std::vector<std::string> lines() const;
    // Every line joined with "\n", as UTF-8: the crash report's "messages.log".
    QByteArray allLogs() const;

private:
    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::deque<std::string> m_lines;
};

inline const Provider<DebugOverlayRepository> debugOverlayRepositoryProvider{
    "debugOverlayRepositoryProvider",
    [](ProviderContainer&) { return std::make_shared<DebugOverlayRepository>(); }};
