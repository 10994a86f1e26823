#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "base/logging/logger.h"

// Keeps every log record made while it lives, from any thread (and lowers the root level to ALL
// meanwhile).
class LogCapture final {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogRecord> records() const;
    // Records of this level whose message contains the text.
    std::vector<LogRecord> matching(LogLevel level, const std::string& text = {}) const;
    // Every message, one per line, for failure output.
    std::string dump() const;

private:
    mutable std::mutex m_mutex;
    LogLevel m_previousLevel;
    std::vector<LogRecord> m_records;
    Subscription m_subscription;
};
