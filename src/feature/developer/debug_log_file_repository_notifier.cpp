/*
 * Polls a log file and publishes its non-blank lines as the state. The provider makes a notifier
 * for a file name and starts its loop, and each round reads the whole file again. clear()
 * therefore touches just the file and leaves the state to the next reading. The loop ends through
 * m_life, whose watch tells it that the notifier has gone.
 */
#include "feature/developer/debug_log_file_repository_notifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/async/spawn_guarded.h"
#include "base/logging/logger.h"
#include "base/provider/provider_container.h"
#include "core/services/share_service.h"
#include "shared_channel/native_app_core.h"
#include "shared_channel/native_core_providers.h"

namespace {

const Logger& debugLogFileRepositoryNotifierLog() {
    return Logger::get("DebugLogFileRepository");
}

// For example "a\r\n\r\nb\n" splits into "a\r", "\r", "b" and an empty piece, and gives "a" and
// "b". Trimming serves the blank test alone, so the indentation of a kept line stays.
std::vector<std::string> nonBlankLines(const QByteArray& bytes) {
    std::vector<std::string> lines;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (!line.trimmed().isEmpty()) {
            // Invalid UTF-8 becomes replacement characters rather than broken text.
            lines.push_back(QString::fromUtf8(line).toStdString());
        }
    }
    return lines;
}

}  // namespace

const ProviderFamily<DebugLogFileRepositoryNotifier, std::string> debugLogFileRepositoryProvider{
    "debugLogFileRepositoryProvider",
    [](ProviderContainer& container, const std::string& fileName) {
        const auto core = container.read(nativeAppCoreProvider);
        const QString folder = QString::fromStdString(
            core->logDirectory().empty() ? core->directory() : core->logDirectory());
        auto notifier = std::make_shared<DebugLogFileRepositoryNotifier>(
            Clock::system(), QDir(folder).filePath(QString::fromStdString(fileName)));
        // A QCoro task runs at once up to its first suspension, so the first reading is done
        // within this call and the notifier is handed out with its lines already loaded.
        notifier->start();
        return notifier;
    },
    ProviderLifetime::Run};

DebugLogFileRepositoryNotifier::DebugLogFileRepositoryNotifier(Clock& clock, QString path)
    : StateNotifier<std::vector<std::string>>({}), m_clock(clock), m_path(std::move(path)) {}

DebugLogFileRepositoryNotifier::~DebugLogFileRepositoryNotifier() = default;

void DebugLogFileRepositoryNotifier::start() {
    spawnGuarded(readPeriodically());
}

QCoro::Task<void> DebugLogFileRepositoryNotifier::readPeriodically() {
    // The watch lives in the coroutine, not in the notifier, so it can still be asked after the
    // notifier is destroyed.
    const LifeToken::Watch life = m_life.watch();
    read();
    while (true) {
        const bool alive = co_await m_clock.sleepFor(readInterval, life);
        // The notifier may be gone at this point, so the loop must leave before it touches a
        // member.
        if (!alive) {
            co_return;
        }
        read();
    }
}

void DebugLogFileRepositoryNotifier::read() {
    QFile file(m_path);
    // A file that cannot be opened keeps the last lines, whereas one that opens but is empty
    // publishes an empty list.
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    setState(nonBlankLines(file.readAll()));
}

void DebugLogFileRepositoryNotifier::clear() {
    // Opening for ReadWrite would create a missing file, so existence is tested first and clearing
    // leaves no new empty file behind.
    QFile file(m_path);
    // ReadWrite without Truncate keeps the file and its mode; resize empties it in place.
    if (!file.exists()) {
        debugLogFileRepositoryNotifierLog().info("File does not exist: " + m_path.toStdString());
        return;
    }
    if (!file.open(QIODevice::ReadWrite) || !file.resize(0)) {
        debugLogFileRepositoryNotifierLog().warning("File could not be cleared: " +
                                                    file.errorString().toStdString());
        return;
    }
    debugLogFileRepositoryNotifierLog().info("File content cleared: " + m_path.toStdString());
}

// Reads the file afresh instead of joining the state, so the shared text is current and keeps the
// blank lines and line endings that the state drops.
void DebugLogFileRepositoryNotifier::shareFile(ShareService& share) const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        debugLogFileRepositoryNotifierLog().info("Error sharing file: " +
                                                 file.errorString().toStdString());
        return;
    }
    share.share(QString::fromUtf8(file.readAll()), QFileInfo(m_path).fileName());
}
