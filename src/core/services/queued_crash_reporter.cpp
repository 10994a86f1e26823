/*
 * Stores crash reports as files and posts them to an endpoint, with the queue folder itself as the
 * only list of what is waiting. A capture builds the JSON on the calling thread, has the writer
 * thread store it and prune the folder, and then starts a pass over the folder. The counters and
 * flags are touched only outside the writer's task, which works on copies, so they need no lock.
 * Until initialize has been given an endpoint there is no network manager, and reports just
 * collect in the folder.
 */
#include "core/services/queued_crash_reporter.h"

#include <algorithm>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/json/strict_json.h"
#include "base/logging/logger.h"
#include "base/text/utf16.h"
#include "base/text/utf8_sequence.h"
#include "core/model/date_time.h"
#include "core/network/reply_flow.h"
#include "core/utils/atomic_file.h"
#include "core/utils/private_files.h"

namespace {

const Logger& queuedCrashReporterLog() {
    return Logger::get("CrashReporter");
}

constexpr auto sendTimeout = std::chrono::seconds(15);

// The time 1700000000000 gives a name starting with 001700000000000. The random part keeps two
// reports of the same millisecond in separate files.
QString reportFileName(std::int64_t milliseconds) {
    // Zero-padded time first, so that the names sort oldest first.
    return QStringLiteral("%1-%2.json")
        .arg(milliseconds, 15, 10, QLatin1Char('0'))
        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// Room in a report for everything but the attachments' content (keys, id, time, escapes).
constexpr std::size_t reportFrameBytes = 4 * 1024;

// The last `limit` bytes of an attachment, from the start of a line where there is one.
QByteArray tail(const QByteArray& content, std::size_t limit) {
    const auto size = static_cast<std::size_t>(content.size());
    if (size <= limit) {
        return content;
    }
    QByteArray kept = content.last(static_cast<qsizetype>(limit));
    // The cut usually falls inside a line, so everything up to the first line break goes. With a
    // limit of 10, "first\nsecond\n" is cut to "st\nsecond\n" and then to "second\n". Without a
    // line break the cut bytes stay as they are.
    const qsizetype lineStart = kept.indexOf('\n');
    if (lineStart >= 0) {
        kept.remove(0, lineStart + 1);
    }
    return kept;
}

void pruneQueue(const QString& queueFolder, std::size_t maxQueued) {
    const QDir folder(queueFolder);
    const QStringList reports =
        folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // The names are sorted oldest first, so the surplus is at the front: with 53 reports and a
    // limit of 50, i takes 0, 1 and 2.
    for (qsizetype i = 0; i + static_cast<qsizetype>(maxQueued) < reports.size(); ++i) {
        QFile::remove(folder.filePath(reports[i]));
    }
}

}  // namespace

// A limit of 0 is raised to 1; otherwise captureException would find the queue full even with no
// write waiting and drop every report.
QueuedCrashReporter::QueuedCrashReporter(QString queueFolder, Clock& clock, std::size_t maxQueued)
    : m_queueFolder(std::move(queueFolder)),
      m_clock(clock),
      m_maxQueued(std::max<std::size_t>(maxQueued, 1)) {
    m_writer.setMaxThreadCount(1);
}

QueuedCrashReporter::~QueuedCrashReporter() {
    // A report that is being written is finished, never left half-made.
    m_writer.waitForDone();
}

// The endpoint is checked before anything is changed, so a refused one leaves the folder and the
// members as they were. An empty one is accepted and means that nothing is sent.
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
        // The manager's presence is what captureException takes as leave to send. It and the
        // endpoint must be set before sendQueued, which starts running at the call.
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
    // These are writes whose result has not come back yet, not the files in the folder; a full
    // folder is pruned instead.
    if (m_pendingWrites >= m_maxQueued) {
        if (!m_dropping) {
            queuedCrashReporterLog().warning("Crash reports dropped: more than " +
                                             std::to_string(m_maxQueued) +
                                             " are waiting to be written");
            m_dropping = true;
        }
        co_return;
    }
    std::string text;
    // Reading an attachment runs its own callback, which may throw. The report is then lost with a
    // warning, and the caller of captureException gets no exception.
    try {
        text = makeReport(error, stackTrace);
    } catch (const std::exception& e) {
        queuedCrashReporterLog().warning("Crash report not recorded", e);
        co_return;
    }
    const QString path = QDir(m_queueFolder).filePath(reportFileName(m_clock.nowMilliseconds()));
    // Counted only once the report is made, so the early returns above have nothing to take back.
    ++m_pendingWrites;
    const LifeToken::Watch alive = m_life.watch();
    auto writing = QtConcurrent::run(
        &m_writer,
        [folder = m_queueFolder, maxQueued = m_maxQueued, path,
         text = std::move(text)]() -> std::exception_ptr {
            // The failure is returned as a value because QtConcurrent would wrap an exception that
            // is not a QException, and its type and message are wanted for the log.
            try {
                // A report carries log lines and error texts: for the user alone.
                PrivateFiles::makeFolder(folder);
                writeFileAtomically(path, QByteArray::fromStdString(text), PrivateFiles::fileMode);
                // Pruning follows the write so that the new file is counted too.
                pruneQueue(folder, maxQueued);
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        });
    const std::exception_ptr failure = co_await std::move(writing);
    // The reporter may have been destroyed during the wait, so no member may be touched before
    // this check.
    if (alive.expired()) {
        co_return;
    }
    // Failed writes are counted off as well. The burst ends, and the warning may appear again,
    // only when no write is waiting.
    if (--m_pendingWrites == 0) {
        m_dropping = false;
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            queuedCrashReporterLog().warning("Crash report not recorded", e);
        }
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

std::string QueuedCrashReporter::makeReport(const std::string& error,
                                            const std::string& stackTrace) const {
    const DateTime now = DateTime::fromClock(m_clock.now());
    const std::string keptError = utf8Prefix(error, maxErrorBytes);
    const std::string keptTrace = utf8Prefix(stackTrace, maxErrorBytes);
    // With both texts at their full 16 KiB, 262144 - 4096 - 32768 leaves 225280 bytes, so two
    // attachments get 112640 each.
    const std::size_t room =
        maxReportBytes - reportFrameBytes - keptError.size() - keptTrace.size();
    const std::size_t perAttachment = m_attachments.empty() ? room : room / m_attachments.size();
    // Each call reads the attachments again and draws a new id, which is not the one in the file
    // name.
    const auto build = [&](std::size_t attachmentLimit) {
        Json attachments = Json::array();
        for (const auto& attachment : m_attachments) {
            const QByteArray content =
                tail(attachment.content ? attachment.content() : QByteArray(), attachmentLimit);
            attachments.push_back(
                {{"fileName", toStdString(attachment.fileName)},
                 {"type", toStdString(attachment.type)},
                 {"content",
                  std::string(content.constData(), static_cast<std::size_t>(content.size()))}});
        }
        const Json report = {
            {"id", toStdString(QUuid::createUuid().toString(QUuid::WithoutBraces))},
            {"time", now.toUtcIsoString()},
            {"environment", m_environment},
            {"error", keptError},
            {"stackTrace", keptTrace},
            {"attachments", std::move(attachments)}};
        // Log lines are UTF-8, but a line cut from a foreign message may not be: replace, never
        // fail.
        return report.dump(-1, ' ', false, Json::error_handler_t::replace);
    };
    std::string text = build(perAttachment);
    // Escaped control characters can make a text longer than its bytes: then keep less of it.
    for (std::size_t limit = perAttachment / 2; text.size() > maxReportBytes && limit > 0;
         limit /= 2) {
        text = build(limit);
    }
    return text;
}

QCoro::Task<void> QueuedCrashReporter::sendQueued() {
    // Only one pass runs at a time, so no report is posted by two at once. A call during a pass
    // leaves a note and returns without waiting for the sending.
    if (m_sending) {
        m_sendAgain = true;
        co_return;
    }
    const LifeToken::Watch alive = m_life.watch();
    m_sending = true;
    do {
        // Cleared before the folder is listed, so a report stored during the sends below brings
        // another round.
        m_sendAgain = false;
        const QStringList reports = queuedReports();
        for (const QString& report : reports) {
            QString path = QDir(m_queueFolder).filePath(report);
            const bool sent = co_await send(std::move(path));
            if (alive.expired()) {
                co_return;
            }
            if (!sent) {
                // The first failure ends the whole pass, even if another round was asked for:
                // otherwise an unreachable endpoint would be tried again at once, with a full
                // timeout for each report.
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
    // Only the status counts: an endless reply waits in a buffer of its own size until the wait
    // ends and the reply goes.
    ReplyFlow::limit(request);
    // The manager owns the reply and deletes it when the reporter goes; the guarded pointer then
    // turns null, which is checked after the wait.
    QPointer<QNetworkReply> reply = m_network->post(request, body);
    ReplyFlow::limit(*reply);
    auto awaitable = qCoro(reply.data());
    // The transfer timeout of 15 seconds counts idle time, so a trickling reply can outlast it;
    // this wait ends at 16 seconds regardless. A reply still running then is judged by the status
    // received so far, which is 0 when no headers came.
    co_await awaitable.waitForFinished(sendTimeout + std::chrono::seconds(1));
    if (!reply) {
        co_return false;  // the reporter went away meanwhile
    }
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        // The endpoint's address is not logged: it may carry the project's key.
        queuedCrashReporterLog().warning("Crash report not sent (HTTP status " +
                                         std::to_string(status) + ")");
        co_return false;
    }
    // Removed only after acceptance. If the program ends just before this, the next start posts
    // the same report again, with the same id.
    QFile::remove(reportFile);
    co_return true;
}
