/*
 * Sends the signal and returns without waiting: success means it was sent, not that the process
 * has ended.
 */
#include "platform/linux/signal_process_killer.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <sys/types.h>

#include "base/errors/errors.h"

void SignalProcessKiller::endProcess(qint64 pid) {
    if (::kill(static_cast<pid_t>(pid), SIGTERM) != 0) {
        throw StateError(std::string("The process could not be ended: ") + std::strerror(errno));
    }
}
