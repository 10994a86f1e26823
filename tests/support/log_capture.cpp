/*
 * A listener registered with the logger appends records to m_records under the mutex, and the
 * query methods work on copies of that list.
 */
#include "support/log_capture.h"

LogCapture::LogCapture() : m_previousLevel(Logger::rootLevel()) {
    Logger::setRootLevel(LogLevel::All);
    m_subscription = Logger::listenToRecords([this](const LogRecord& r) {
        std::lock_guard lock(m_mutex);
        m_records.push_back(r);
    });
}

LogCapture::~LogCapture() {
    // The listener uses this object, so it is cancelled before the members go.
    m_subscription.cancel();
    Logger::setRootLevel(m_previousLevel);
}

std::vector<LogRecord> LogCapture::records() const {
    std::lock_guard lock(m_mutex);
    return m_records;
}

std::vector<LogRecord> LogCapture::matching(LogLevel level, const std::string& text) const {
    std::vector<LogRecord> out;
    // records() returns a copy, so the search runs without the lock and logging can go on
    // meanwhile. An empty text is found in every message, which leaves the level as the sole
    // filter.
    for (const auto& r : records()) {
        if (r.level == level && r.message.find(text) != std::string::npos) {
            out.push_back(r);
        }
    }
    return out;
}

std::string LogCapture::dump() const {
    std::string out;
    for (const auto& r : records()) {
        out += "[" + r.loggerName + "] " + std::string(toString(r.level)) + ": " + r.message + "\n";
    }
    return out;
}
