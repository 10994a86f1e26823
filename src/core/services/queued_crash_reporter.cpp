#include "core/services/queued_crash_reporter.h"

#include <algorithm>

#include <qcoro/qcoronetworkreply.h>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/json/strict_json.h"
#include "base/logging/logger.h"
#include "base/text/utf16.h"
#include "core/model/date_time.h"
#include "core/utils/atomic_file.h"
#include "core/utils/private_files.h"

namespace {

const Logger& log() {
    return Logger::get("CrashReporter");
}

constexpr auto sendTimeout = std::chrono::seconds(15);

QString reportFileName(std::int64_t milliseconds) {
    // Zero-padded time first, so that the names sort oldest first.
    return QStringLiteral("%1-%2.json")
        .arg(milliseconds, 15, 10, QLatin1Char('0'))
        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

}  // namespace

QueuedCrashReporter::QueuedCrashReporter(QString queueFolder, Clock& clock, std::size_t maxQueued)
    : m_queueFolder(std::move(queueFolder)),
      m_clock(clock),
      m_maxQueued(std::max<std::size_t>(maxQueued, 1)) {}

QueuedCrashReporter::~QueuedCrashReporter() = default;

QCoro::Task<void> QueuedCrashReporter::initialize(Options options) {
    QUrl endpoint;
    if (!options.dsn.empty()) {
        endpoint = QUrl(toQString(options.dsn), QUrl::StrictMode);
        const QString scheme = endpoint.scheme();
        if (!endpoint.isValid() || endpoint.host().isEmpty() ||
            (scheme != QStringLiteral("https") && scheme != QStringLiteral("http"))) {
            throw ArgumentError("The crash reporter's endpoint is not an http or https address");
        }
    }
    PrivateFiles::makeFolder(m_queueFolder);
    m_environment = std::move(options.environment);
    m_endpoint = endpoint;
    if (!m_endpoint.isEmpty()) {
        m_network = std::make_unique<QNetworkAccessManager>();
        // Reports of earlier runs: sent in the background, the start does not wait for them.
        spawnGuarded(sendQueued());
    }
    co_return;
}

void QueuedCrashReporter::addAttachment(Attachment attachment) {
    m_attachments.push_back(std::move(attachment));
}

QCoro::Task<void> QueuedCrashReporter::captureException(std::string error, std::string stackTrace) {
    try {
        writeReport(error, stackTrace);
        pruneQueue();
    } catch (const std::exception& e) {
        log().warning("Crash report not recorded", e);
        co_return;
    }
    if (!m_network) {
        co_return;
    }
    co_await sendQueued();
}

QStringList QueuedCrashReporter::queuedReports() const {
    return QDir(m_queueFolder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

void QueuedCrashReporter::writeReport(const std::string& error, const std::string& stackTrace) {
    const DateTime now = DateTime::fromClock(m_clock.now());
    Json attachments = Json::array();
    for (const auto& attachment : m_attachments) {
        const QByteArray content = attachment.content ? attachment.content() : QByteArray();
        attachments.push_back({{"fileName", toStdString(attachment.fileName)},
                               {"type", toStdString(attachment.type)},
                               {"content", std::string(content.constData(),
                                                       static_cast<std::size_t>(content.size()))}});
    }
    const Json report = {{"id", toStdString(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                         {"time", now.toUtcIsoString()},
                         {"environment", m_environment},
                         {"error", error},
                         {"stackTrace", stackTrace},
                         {"attachments", std::move(attachments)}};
    // Log lines are UTF-8, but a line cut from a foreign message may not be: replace, never fail.
    const std::string text = report.dump(-1, ' ', false, Json::error_handler_t::replace);

    // A report carries log lines and error texts: for the user alone.
    PrivateFiles::makeFolder(m_queueFolder);
    writeFileAtomically(QDir(m_queueFolder).filePath(reportFileName(now.millisecondsSinceEpoch())),
                        QByteArray::fromStdString(text), PrivateFiles::fileMode);
}

void QueuedCrashReporter::pruneQueue() const {
    const QStringList reports = queuedReports();
    const QDir folder(m_queueFolder);
    for (qsizetype i = 0; i + static_cast<qsizetype>(m_maxQueued) < reports.size(); ++i) {
        QFile::remove(folder.filePath(reports[i]));
    }
}

QCoro::Task<void> QueuedCrashReporter::sendQueued() {
    if (m_sending) {
        m_sendAgain = true;
        co_return;
    }
    const LifeToken::Watch alive = m_life.watch();
    m_sending = true;
    do {
        m_sendAgain = false;
        const QStringList reports = queuedReports();
        for (const QString& report : reports) {
            QString path = QDir(m_queueFolder).filePath(report);
            const bool sent = co_await send(std::move(path));
            if (alive.expired()) {
                co_return;
            }
            if (!sent) {
                m_sendAgain = false;
                break;
            }
        }
    } while (m_sendAgain);
    m_sending = false;
}

QCoro::Task<bool> QueuedCrashReporter::send(QString reportFile) {
    QFile file(reportFile);
    if (!file.open(QIODevice::ReadOnly)) {
        co_return true;  // already sent by an earlier pass, or pruned
    }
    const QByteArray body = file.readAll();
    file.close();

    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(static_cast<int>(std::chrono::milliseconds(sendTimeout).count()));
    QPointer<QNetworkReply> reply = m_network->post(request, body);
    auto awaitable = qCoro(reply.data());
    co_await awaitable.waitForFinished(sendTimeout + std::chrono::seconds(1));
    if (!reply) {
        co_return false;  // the reporter went away meanwhile
    }
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        // The endpoint's address is not logged: it may carry the project's key.
        log().warning("Crash report not sent (HTTP status " + std::to_string(status) + ")");
        co_return false;
    }
    QFile::remove(reportFile);
    co_return true;
}
