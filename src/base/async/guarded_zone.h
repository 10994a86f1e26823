#pragma once

#include <exception>
#include <functional>
#include <string>

// The guarded error zone: where every error ends that nothing else caught — errors of tasks started
// without waiting, of event handlers and timers, and of the start-up body.
//
// The default handler writes the error to the developer log (standard error) and logs it on the
// root logger at SEVERE. Start-up replaces it with one that also sends a crash report.
namespace GuardedZone {

// `stackTrace` is empty when the error carries none.
using Handler = std::function<void(std::exception_ptr error, const std::string& stackTrace)>;

// Installs the handler for the rest of the run (or until the next install); returns the previous.
Handler installHandler(Handler handler);

// Hands an error to the installed handler. Never throws: a failing handler is written to the
// developer log.
void report(std::exception_ptr error, const std::string& stackTrace = {}) noexcept;

// What the default handler does: developer log, then a SEVERE record on the root logger.
void logUncaught(const std::exception_ptr& error, const std::string& stackTrace);

}  // namespace GuardedZone
