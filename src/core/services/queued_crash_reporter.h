#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <QNetworkAccessManager>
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
// A report: {"id", "time" (UTC ISO-8601), "environment", "error", "stackTrace",
//            "attachments": [{"fileName", "type", "content" (UTF-8 text)}]}.
class QueuedCrashReporter final : public CrashReporter {
public:
    static constexpr std::size_t defaultMaxQueued = 50;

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
    void writeReport(const std::string& error, const std::string& stackTrace);
    void pruneQueue() const;
    QCoro::Task<void> sendQueued();
    QCoro::Task<bool> send(QString reportFile);

    QString m_queueFolder;
    Clock& m_clock;
    std::size_t m_maxQueued;
    std::string m_environment;
    QUrl m_endpoint;
    std::vector<Attachment> m_attachments;
    std::unique_ptr<QNetworkAccessManager> m_network;
    bool m_sending = false;
    bool m_sendAgain = false;
    // A send that resumes after the reporter has gone stops there.
    LifeToken m_life;
};
