#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QtGlobal>

// The core's log file: the host's own lines and the output of the connection's core. It stays below
// its cap: a write that would pass it first moves the file aside to the same name followed by ".1",
// replacing the one moved there before. Both files are readable by the user alone, since the core
// names every host it was asked to reach.
class CoreLog final {
public:
    static constexpr qint64 defaultCap = 2 * 1024 * 1024;

    explicit CoreLog(qint64 cap = defaultCap) : m_cap(cap) {}
    Q_DISABLE_COPY_MOVE(CoreLog)

    // Opens the file for appending, creating it when missing. False, with the reason, when it
    // cannot be opened.
    bool open(const QString& path, QString* error);
    bool isOpen() const { return m_file.isOpen(); }
    QString fileName() const { return m_file.fileName(); }
    // The name the full file is moved to.
    QString oldFileName() const { return m_file.fileName() + QStringLiteral(".1"); }

    void append(QByteArrayView bytes);

    // Moves the log that an earlier version kept at `earlierPath`, with the file moved aside
    // beside it, to `path`, when `path` has no log yet (a log there is newer, and stays alone).
    // Nothing when there is no earlier log; false, with the reason, when a move fails.
    static bool moveEarlier(const QString& earlierPath, const QString& path, QString* error);

private:
    void rotate();

    qint64 m_cap;
    QFile m_file;
};
