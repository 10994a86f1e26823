#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <QNetworkAccessManager>
#include <QThreadPool>
#include <QUrl>

#include "base/async/clock.h"
#include "base/async/life_token.h"
#include "core/services/crash_reporter.h"

// Keeps each report as one JSON file in its queue folder and, when an endpoint is configured,
// sends the queued reports there (oldest first, one POST of the file's JSON each) and removes a
// report once the endpoint has accepted it with a 2xx answer. Reports that could not be sent stay
// for the next attempt: the next report, or the next start. The queue keeps the most recent
// `maxQueued` reports.
//
// A report is at most `maxReportBytes` long: its error and stack trace keep their beginning, an
// attachment its end (the latest log lines), so the queue never holds more than `maxQueued` times
// that. The report is made on the calling thread (attachments are read there) and written on a
// thread of the reporter's own, one file after the other; while `maxQueued` writes are waiting,
// further reports are dropped (logged once per burst), since they would only push each other out.
//
// A report: {"id", "time" (UTC ISO-8601), "environment", "error", "stackTrace",
//            "attachments": [{"fileName", "type", "content" (UTF-8 text)}]}.
class QueuedCrashReporter final : public CrashReporter {
public:
    static constexpr std::size_t defaultMaxQueued = 50;
    static constexpr std::size_t maxReportBytes = 256 * 1024;
    // What the error and the stack trace keep each.
    static constexpr std::size_t maxErrorBytes = 16 * 1024;

    QueuedCrashReporter(QString queueFolder, Clock& clock,
                        std::size_t maxQueued = defaultMaxQueued);
    ~QueuedCrashReporter() override;
    Q_DISABLE_COPY_MOVE(QueuedCrashReporter)

    // ArgumentError when the endpoint is set but is no http or https address. Reports queued by
    // earlier runs are sent in the background.
    QCoro::Task<void> initialize(Options options) override;
    void addAttachment(Attachment attachment) override;
    QCoro::Task<void> captureException(std::string error, std::string stackTrace) override;

    // The report files waiting in the queue, oldest first.
    QStringList queuedReports() const;

private:
    // The report's JSON text, at most maxReportBytes long.
    std::string makeReport(const std::string& error, const std::string& stackTrace) const;
    QCoro::Task<void> sendQueued();
    QCoro::Task<bool> send(QString reportFile);

    QString m_queueFolder;
    Clock& m_clock;
    std::size_t m_maxQueued;
    std::string m_environment;
    QUrl m_endpoint;
    std::vector<Attachment> m_attachments;
    std::unique_ptr<QNetworkAccessManager> m_network;
    // One thread: the reports are written in the order they were made.
    QThreadPool m_writer;
    std::size_t m_pendingWrites = 0;
    bool m_dropping = false;
    bool m_sending = false;
    bool m_sendAgain = false;
    // A send that resumes after the reporter has gone stops there.
    LifeToken m_life;
};
