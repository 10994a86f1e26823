/*
 * Installs the message and error handlers first and only then awaits the start-up, so that errors
 * raised during it already find them. A failure of the start-up itself is caught here, reported
 * through the same zone and then shown to the user.
 */
#include "bootstrap.h"

#include <cstdio>

#include "base/async/guarded_zone.h"
#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/errors/network_failure.h"
#include "base/logging/logger.h"
#include "base/text/utf16.h"
#include "startup.h"

namespace {

void writeToolkitMessage(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    std::fprintf(stderr, "%s\n",
                 qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

}  // namespace

QCoro::Task<void> bootstrap(Startup& startup) {
    qInstallMessageHandler(writeToolkitMessage);
    // The weak pointer keeps the handler from owning the slot. The slot is read at each error, so
    // a reporter placed in it later is still found.
    GuardedZone::installHandler([slot = std::weak_ptr(startup.crashReporterSlot())](
                                    std::exception_ptr error, const std::string& stackTrace) {
        // Network failures end here as a warning and send no crash report.
        if (isNetworkFailure(error)) {
            Logger::root().warning("Unhandled network failure: " + describeError(error));
            return;
        }
        GuardedZone::logUncaught(error, stackTrace);
        const auto reporter = slot.lock();
        if (reporter && *reporter) {
            spawnGuarded((*reporter)->captureException(describeError(error), stackTrace));
        }
    });

    std::exception_ptr failure;
    try {
        co_await startup.run();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    GuardedZone::report(failure);
    startup.showFailure(toQString(describeError(failure)));
}
