/*
 * Builds the text of a log record piece by piece and redacts it once at the end.
 */
#include "feature/developer/log_line.h"

#include "base/logging/log_redaction.h"
#include "core/model/date_time.h"

std::string formatLogLine(const LogRecord& record) {
    std::string line = "[" + record.loggerName + "] ";
    line += toString(record.level);
    line += ": ";
    line += DateTime::fromClock(record.time).toLocalString();
    line += ": ";
    line += record.message;
    if (record.stackTrace && !record.stackTrace->empty()) {
        line += '\n';
        line += *record.stackTrace;
    }
    // Runs on the joined text, so the stack trace and the logger name pass through it too.
    return redactSecrets(line);
}
