#include "platform/linux/gnome_proxy_manager.h"

#include <string>
#include <utility>
#include <vector>

#include <qcoro/qcoroprocess.h>
#include <QProcess>
#include <QStandardPaths>

#include "base/errors/errors.h"
#include "base/logging/logger.h"

namespace {

const QString proxySchema = QStringLiteral("org.gnome.system.proxy");

const Logger& log() {
    return Logger::get("CustomProxyManager");
}

// gsettings reads each value as GVariant text: a string value is quoted there.
QString quoted(const QString& text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QStringList setting(const QString& schema, const QString& key, const QString& value) {
    return {QStringLiteral("set"), schema, key, value};
}

}  // namespace

GnomeProxyManager::GnomeProxyManager(QString program) : m_program(std::move(program)) {}

QCoro::Task<void> GnomeProxyManager::setAsSystemProxy(int port) {
    auto lock = m_order.lock();
    const AsyncMutex::Guard guard = co_await std::move(lock);
    const bool available = co_await isAvailable();
    if (!available) {
        co_return;
    }
    const QString host = quoted(QString::fromLatin1(proxyHost));
    const QString portText = QString::number(port);
    std::vector<QStringList> commands;
    for (const char* protocol : {"http", "https"}) {
        const QString schema = proxySchema + QLatin1Char('.') + QLatin1String(protocol);
        commands.push_back(setting(schema, QStringLiteral("host"), host));
        commands.push_back(setting(schema, QStringLiteral("port"), portText));
    }
    // The mode last: the desktop never uses the proxy with the previous port.
    commands.push_back(
        setting(proxySchema, QStringLiteral("mode"), quoted(QStringLiteral("manual"))));
    for (QStringList& command : commands) {
        auto running = runSet(std::move(command));
        co_await std::move(running);
    }
}

QCoro::Task<void> GnomeProxyManager::cleanSystemProxy() {
    auto lock = m_order.lock();
    const AsyncMutex::Guard guard = co_await std::move(lock);
    const bool available = co_await isAvailable();
    if (!available) {
        co_return;
    }
    auto running =
        runSet(setting(proxySchema, QStringLiteral("mode"), quoted(QStringLiteral("none"))));
    co_await std::move(running);
}

QCoro::Task<bool> GnomeProxyManager::isAvailable() {
    if (m_available) {
        co_return *m_available;
    }
    bool hasSchema = false;
    if (!QStandardPaths::findExecutable(m_program).isEmpty()) {
        QStringList listKeys{QStringLiteral("list-keys"), proxySchema};
        auto running = run(std::move(listKeys));
        hasSchema = co_await std::move(running);
    }
    m_available = hasSchema;
    if (!hasSchema) {
        log().info("The desktop has no proxy setting (" + m_program.toStdString() + " with " +
                   proxySchema.toStdString() + "); the system proxy is left alone");
    }
    co_return hasSchema;
}

QCoro::Task<void> GnomeProxyManager::runSet(QStringList arguments) {
    auto running = run(arguments);
    const bool done = co_await std::move(running);
    if (!done) {
        throw StateError("the desktop refused the proxy setting " +
                         arguments.value(1).toStdString() + " " + arguments.value(2).toStdString());
    }
}

QCoro::Task<bool> GnomeProxyManager::run(QStringList arguments) {
    QProcess process;
    process.setProgram(m_program);
    process.setArguments(std::move(arguments));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    // On Unix the outcome of exec is known when start() returns; this does not block.
    if (!process.waitForStarted(static_cast<int>(commandTimeout.count()))) {
        co_return false;
    }
    auto awaitable = qCoro(process);
    const bool finished = co_await awaitable.waitForFinished(commandTimeout);
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
        co_return false;
    }
    co_return process.exitStatus() == QProcess::NormalExit&& process.exitCode() == 0;
}
