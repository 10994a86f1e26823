/*
 * Checks a process id before passing it to the platform's endProcess, which kill() calls only when
 * neither check throws.
 */
#include "core/system/process_killer.h"

#include <QCoreApplication>

#include "base/errors/errors.h"

void ProcessKiller::kill(qint64 pid) {
    if (pid <= 1) {
        throw ArgumentError("A process id at or below 1 is never ended");
    }
    if (pid == QCoreApplication::applicationPid()) {
        throw ArgumentError("The application does not end itself");
    }
    endProcess(pid);
}
