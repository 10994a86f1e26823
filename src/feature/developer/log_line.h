#pragma once

#include <string>

#include "base/logging/log_record.h"

// The text of one log record in the in-memory log: "[name] LEVEL: local time: message", and the
// stack trace on the following lines when the record carries one. The record's error text is
// not part of it. The root logger's lines start with "[]". Secrets a message carries are taken
// out (redactSecrets).
std::string formatLogLine(const LogRecord& record);
