/*
 * Keeps one process-wide handler behind a mutex and passes errors to it. Installing swaps the
 * handler, and reporting copies it and calls the copy. Until the first install, and after
 * installing an empty handler, logUncaught() does the work.
 */
#include "base/async/guarded_zone.h"

#include <cstdio>
#include <mutex>

#include "base/errors/errors.h"
#include "base/logging/logger.h"

namespace GuardedZone {
namespace {

std::mutex& handlerMutex() {
    static std::mutex mutex;
    return mutex;
}

// Call it with handlerMutex() held: the reference leads to the shared handler itself.
Handler& currentHandler() {
    static Handler handler = logUncaught;
    return handler;
}

void writeDeveloperLog(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

Handler installHandler(Handler handler) {
    std::lock_guard lock(handlerMutex());
    return std::exchange(currentHandler(), handler ? std::move(handler) : Handler(logUncaught));
}

void report(std::exception_ptr error, const std::string& stackTrace) noexcept {
    Handler handler;
    {
        // Held for the copy only. The mutex is not recursive, so a handler that reports or
        // installs would otherwise deadlock.
        std::lock_guard lock(handlerMutex());
        handler = currentHandler();
    }
    try {
        handler(error, stackTrace);
    } catch (...) {
        writeDeveloperLog("Error handler failed: " + describeError(std::current_exception()));
    }
}

void logUncaught(const std::exception_ptr& error, const std::string& stackTrace) {
    const std::string text = describeError(error);
    writeDeveloperLog(stackTrace.empty() ? text : text + "\n" + stackTrace);
    Logger::root().log(LogLevel::Severe, text, text,
                       stackTrace.empty() ? std::nullopt : std::optional<std::string>(stackTrace));
}

}  // namespace GuardedZone
