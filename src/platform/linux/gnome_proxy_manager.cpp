#include "platform/linux/gnome_proxy_manager.h"

#include <string>
#include <utility>

#include <qcoro/qcoroprocess.h>
#include <QProcess>
#include <QStandardPaths>

#include "base/errors/errors.h"
#include "base/logging/logger.h"

namespace {

const QString proxySchema = QString::fromLatin1(GnomeProxySettings::rootSchema);

const Logger& log() {
    return Logger::get("CustomProxyManager");
}

}  // namespace

GnomeProxyManager::GnomeProxyManager(std::shared_ptr<SharedPreferencesRepository> preferences,
                                     QString program)
    : m_preferences(std::move(preferences)), m_program(std::move(program)) {}

QCoro::Task<void> GnomeProxyManager::setAsSystemProxy(int port,
                                                      std::optional<Credentials> credentials) {
    auto lock = m_order.lock();
    const AsyncMutex::Guard guard = co_await std::move(lock);
    const bool available = co_await isAvailable();
    if (!available) {
        throw DesktopProxyUnavailable("the desktop has no proxy setting");
    }
    auto reading = readSettings();
    const GnomeProxySettings current = co_await std::move(reading);
    // A copy that is already kept is the user's own; the desktop now shows ours.
    if (!m_preferences->getKeptDesktopProxy()) {
        const GnomeProxySettings own =
            current.pointAtLocalProxy(port) ? current.withoutProxy() : current;
        try {
            m_preferences->setKeptDesktopProxy(own.toText());
        } catch (const AppError& error) {
            throw StateError(std::string("the desktop's own proxy settings could not be kept: ") +
                             error.what());
        }
    }
    auto writing = writeChanges(current, current.withLocalProxy(port, credentials));
    co_await std::move(writing);
}

QCoro::Task<void> GnomeProxyManager::cleanSystemProxy() {
    auto lock = m_order.lock();
    const AsyncMutex::Guard guard = co_await std::move(lock);
    const std::optional<std::string> keptText = m_preferences->getKeptDesktopProxy();
    if (!keptText) {
        co_return;
    }
    const bool available = co_await isAvailable();
    if (!available) {
        co_return;
    }
    GnomeProxySettings kept;
    try {
        kept = GnomeProxySettings::fromText(*keptText);
    } catch (const FormatError& error) {
        log().warning("The kept proxy settings of the desktop cannot be read; they are dropped",
                      error);
    }
    auto reading = readSettings();
    const GnomeProxySettings current = co_await std::move(reading);
    if (kept.empty()) {
        // All that is known is that the desktop pointed at the local proxy: no proxy, then.
        kept = GnomeProxySettings::fromListing(proxySchema + QStringLiteral(" mode 'none'"));
    }
    auto writing = writeChanges(current, kept);
    co_await std::move(writing);
    m_preferences->removeKeptDesktopProxy();
    log().info("The desktop's own proxy settings were put back");
}

bool GnomeProxyManager::keepsDesktopSettings() const {
    return m_preferences->getKeptDesktopProxy().has_value();
}

QCoro::Task<bool> GnomeProxyManager::isAvailable() {
    if (m_available) {
        co_return *m_available;
    }
    bool hasSchema = false;
    if (!QStandardPaths::findExecutable(m_program).isEmpty()) {
        QStringList listKeys{QStringLiteral("list-keys"), proxySchema};
        auto running = run(std::move(listKeys));
        const Outcome outcome = co_await std::move(running);
        hasSchema = outcome.done;
    }
    m_available = hasSchema;
    if (!hasSchema) {
        log().info("The desktop has no proxy setting (" + m_program.toStdString() + " with " +
                   proxySchema.toStdString() + "); the system proxy is left alone");
    }
    co_return hasSchema;
}

QCoro::Task<GnomeProxySettings> GnomeProxyManager::readSettings() {
    QStringList listing{QStringLiteral("list-recursively"), proxySchema};
    auto running = run(std::move(listing));
    const Outcome outcome = co_await std::move(running);
    const GnomeProxySettings settings =
        GnomeProxySettings::fromListing(QString::fromUtf8(outcome.output));
    if (!outcome.done || settings.empty()) {
        throw StateError("the desktop's proxy settings cannot be read");
    }
    co_return settings;
}

QCoro::Task<void> GnomeProxyManager::writeChanges(GnomeProxySettings from, GnomeProxySettings to) {
    for (const GnomeProxySettings::Write& write : from.changesTo(to)) {
        QStringList arguments{QStringLiteral("set"), QString::fromStdString(write.schema),
                              QString::fromStdString(write.key),
                              QString::fromStdString(write.value)};
        auto running = run(std::move(arguments));
        const Outcome outcome = co_await std::move(running);
        if (!outcome.done) {
            // Names the key only: the value may be a password.
            throw StateError("the desktop refused the proxy setting " + write.schema + " " +
                             write.key);
        }
    }
}

QCoro::Task<GnomeProxyManager::Outcome> GnomeProxyManager::run(QStringList arguments) {
    QProcess process;
    process.setProgram(m_program);
    process.setArguments(std::move(arguments));
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    // On Unix the outcome of exec is known when start() returns; this does not block.
    if (!process.waitForStarted(static_cast<int>(commandTimeout.count()))) {
        co_return Outcome{};
    }
    auto awaitable = qCoro(process);
    const bool finished = co_await awaitable.waitForFinished(commandTimeout);
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
        co_return Outcome{};
    }
    co_return Outcome{
        .done = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
        .output = process.readAllStandardOutput(),
    };
}
