/*
 * Keeps the loggers, the listeners and the root level in one registry for the whole process. A
 * record that passes the level test gets a sequence number and goes, on the logging thread, to the
 * listeners registered at that moment.
 */
#include "base/logging/logger.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "base/errors/errors.h"

namespace {

// Shared by the registry, the subscription and running log calls, so a listener outlives its
// removal while a call still holds it.
struct Slot {
    Logger::RecordListener listener;
    std::atomic<bool> active{true};
};

// The mutex guards the two containers; the atomics are read without it, which keeps the level test
// free of locking.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<Logger>, std::less<>> loggers;
    std::vector<std::shared_ptr<Slot>> listeners;
    std::atomic<int> rootLevel{static_cast<int>(LogLevel::Info)};
    std::atomic<std::uint64_t> sequence{0};
};

// Made on first use and never destroyed, so that logging during static destruction stays safe.
Registry& registry() {
    static auto* instance = new Registry;
    return *instance;
}

}  // namespace

// Makes the logger on first request. Loggers are never removed, so the reference stays valid.
Logger& Logger::get(std::string_view name) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    auto it = reg.loggers.find(name);
    if (it == reg.loggers.end()) {
        it = reg.loggers.emplace(std::string(name), std::make_unique<Logger>(std::string(name)))
                 .first;
    }
    return *it->second;
}

Logger& Logger::root() {
    static Logger& rootLogger = get("");
    return rootLogger;
}

void Logger::setRootLevel(LogLevel level) {
    registry().rootLevel = static_cast<int>(level);
}

LogLevel Logger::rootLevel() {
    return static_cast<LogLevel>(registry().rootLevel.load());
}

Subscription Logger::listenToRecords(RecordListener listener) {
    auto& reg = registry();
    auto slot = std::make_shared<Slot>();
    slot->listener = std::move(listener);
    {
        std::lock_guard lock(reg.mutex);
        reg.listeners.push_back(slot);
    }
    return Subscription([slot] {
        // Cleared before the removal so that log calls already holding a copy of the list skip
        // this listener from now on.
        slot->active = false;
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        std::erase(r.listeners, slot);
    });
}

bool Logger::isLoggable(LogLevel level) const {
    // Off has the highest number and would pass any threshold, so it is refused by name. With the
    // root level at Warning (900), Info (800) is dropped.
    return level != LogLevel::Off && static_cast<int>(level) >= registry().rootLevel.load();
}

void Logger::log(LogLevel level, std::string_view message, std::optional<std::string> error,
                 std::optional<std::string> stackTrace) const {
    if (!isLoggable(level)) {
        return;
    }
    auto& reg = registry();
    LogRecord record{
        level,          m_name,           std::string(message), std::chrono::system_clock::now(),
        ++reg.sequence, std::move(error), std::move(stackTrace)};
    std::vector<std::shared_ptr<Slot>> snapshot;
    {
        // The list is copied under the lock and the listeners run outside it, so a listener may
        // itself log or subscribe without a deadlock.
        std::lock_guard lock(reg.mutex);
        snapshot = reg.listeners;
    }
    for (const auto& slot : snapshot) {
        if (slot->active) {
            slot->listener(record);
        }
    }
}

void Logger::logText(LogLevel level, const QString& message) const {
    // Tested before log tests again, to spare the text conversion for dropped records.
    if (isLoggable(level)) {
        log(level, std::string_view(message.toStdString()));
    }
}

void Logger::log(LogLevel level, std::string_view message, const std::exception& error) const {
    if (isLoggable(level)) {
        log(level, message, describeError(error));
    }
}
