#pragma once

#include <concepts>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "base/logging/log_level.h"
#include "base/logging/log_record.h"
#include "base/state/subscription.h"

// Named loggers: one per class, reached by name ("AddServerNotifier"); the root logger has the
// empty name. Every record of every logger that passes the root level goes to the one record
// stream, whose listeners (the in-memory log, the developer console) format and keep it.
// Thread-safe: records may come from any thread; listeners run on the logging thread.
//
// Messages must not carry secrets: no tokens, passwords, keys, server specifications or
// subscription addresses.
class Logger final {
public:
    using RecordListener = std::function<void(const LogRecord&)>;

    // The logger of this name, made on first use and kept for the run.
    static Logger& get(std::string_view name);
    static Logger& root();

    // Records below the root level are dropped. INFO until start-up sets it.
    static void setRootLevel(LogLevel level);
    static LogLevel rootLevel();

    // Listens to every record that passes the root level, while the subscription lives.
    static Subscription listenToRecords(RecordListener listener);

    const std::string& name() const { return m_name; }
    bool isLoggable(LogLevel level) const;

    void log(LogLevel level, std::string_view message,
             std::optional<std::string> error = std::nullopt,
             std::optional<std::string> stackTrace = std::nullopt) const;
    template <std::same_as<QString> S>
    void log(LogLevel level, const S& message) const {
        logText(level, message);
    }
    // The error's kind and text are attached (describeError).
    void log(LogLevel level, std::string_view message, const std::exception& error) const;

    void finest(std::string_view m) const { log(LogLevel::Finest, m); }
    void finer(std::string_view m) const { log(LogLevel::Finer, m); }
    void fine(std::string_view m) const { log(LogLevel::Fine, m); }
    void config(std::string_view m) const { log(LogLevel::Config, m); }
    void info(std::string_view m) const { log(LogLevel::Info, m); }
    void warning(std::string_view m) const { log(LogLevel::Warning, m); }
    void severe(std::string_view m) const { log(LogLevel::Severe, m); }
    void shout(std::string_view m) const { log(LogLevel::Shout, m); }
    // QString messages; templates so that a string literal never has two candidates.
    template <std::same_as<QString> S>
    void fine(const S& m) const {
        log(LogLevel::Fine, m);
    }
    template <std::same_as<QString> S>
    void info(const S& m) const {
        log(LogLevel::Info, m);
    }
    template <std::same_as<QString> S>
    void warning(const S& m) const {
        log(LogLevel::Warning, m);
    }
    template <std::same_as<QString> S>
    void severe(const S& m) const {
        log(LogLevel::Severe, m);
    }
    void fine(std::string_view m, const std::exception& e) const { log(LogLevel::Fine, m, e); }
    void warning(std::string_view m, const std::exception& e) const {
        log(LogLevel::Warning, m, e);
    }
    void severe(std::string_view m, const std::exception& e) const { log(LogLevel::Severe, m, e); }

    explicit Logger(std::string name) : m_name(std::move(name)) {}
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

private:
    void logText(LogLevel level, const QString& message) const;

    std::string m_name;
};
