#pragma once

#include <functional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>

#include "base/provider/provider.h"

// Reports errors that nothing handled. Every report carries the attachments added to the
// reporter, their content produced when the report is made.
class CrashReporter {
public:
    struct Options {
        std::string environment;
        // Where reports are sent; empty keeps them on this machine.
        std::string dsn;
    };
    struct Attachment {
        QString fileName;
        QString type;
        std::function<QByteArray()> content;
    };

    virtual ~CrashReporter() = default;

    virtual QCoro::Task<void> initialize(Options options) = 0;
    virtual void addAttachment(Attachment attachment) = 0;
    // Records one report and, when there is an endpoint, sends it. Never throws: a reporter that
    // fails must not raise new errors from the error path.
    virtual QCoro::Task<void> captureException(std::string error, std::string stackTrace) = 0;
};

// Only start-up can make it; read from any other container it throws UnimplementedError.
inline const Provider<CrashReporter> crashReporterProvider{
    "crashReporterProvider", Provider<CrashReporter>::Unimplemented{}};
