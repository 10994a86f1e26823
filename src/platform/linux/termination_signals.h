#pragma once

#include <array>
#include <memory>

#include <signal.h>

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP, handed to the event loop: while it lives, these signals no longer
// end the process at once but arrive as `received` on the next turn, so that the run can end as
// its window's close ends it. The handler only writes the signal's number to a socket pair (the
// one async-signal-safe way out of a handler); the event loop reads it there.
//
// One at a time per process: the handlers are the process's. Going, it puts back the handlers
// that were there before.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    static constexpr std::array<int, 3> handled{SIGTERM, SIGINT, SIGHUP};

    // Throws StateError when the socket pair cannot be made or another one lives.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    Q_DISABLE_COPY_MOVE(TerminationSignals)

Q_SIGNALS:
    void received(int signalNumber);

private:
    void onReadable();

    std::array<int, 2> m_pair{-1, -1};
    std::array<struct sigaction, handled.size()> m_previous{};
    std::unique_ptr<QSocketNotifier> m_notifier;
};
