/*
 * Carries signals from an asynchronous handler into Qt's event loop. The handler writes one byte
 * to `m_pair[1]`, the notifier watches `m_pair[0]`, and `onReadable` emits `received` for each
 * byte. The handler gets no object to work on, so it finds the write end in `writeEnd`, which also
 * marks that an instance lives.
 */
#include "platform/linux/termination_signals.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "base/errors/errors.h"

namespace {

// The end the handler writes to; -1 while no instance lives.
std::atomic<int> writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onTerminationSignal(int signalNumber) {
    // `write` may change errno while the interrupted code is about to read it.
    const int savedErrno = errno;
    const int fd = writeEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const auto number = static_cast<unsigned char>(signalNumber);
        // A full pair (signals faster than the loop reads) drops the byte; one is enough.
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (writeEnd.load() >= 0) {
        throw StateError("the termination signals are already handed to an event loop");
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_pair.data()) != 0) {
        throw StateError(std::string("no socket pair for the termination signals: ") +
                         std::strerror(errno));
    }
    // Set before the handlers are installed: a signal handled earlier would find -1 and be lost.
    writeEnd.store(m_pair[1]);
    m_notifier = std::make_unique<QSocketNotifier>(m_pair[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::onReadable);

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handled.size(); ++i) {
        ::sigaction(handled[i], &action, &m_previous[i]);
    }
}

TerminationSignals::~TerminationSignals() {
    // The old handlers go back first, so that later signals no longer head for descriptors about
    // to be closed.
    for (std::size_t i = 0; i < handled.size(); ++i) {
        ::sigaction(handled[i], &m_previous[i], nullptr);
    }
    writeEnd.store(-1);
    // The notifier must stop watching its descriptor before that is closed.
    m_notifier.reset();
    ::close(m_pair[0]);
    ::close(m_pair[1]);
}

void TerminationSignals::onReadable() {
    unsigned char numbers[16];
    // Takes up to 16 signals a turn; what is left keeps the socket readable, so the notifier fires
    // again. A failed read gives -1 and skips the loop.
    const ssize_t count = ::read(m_pair[0], numbers, sizeof numbers);
    for (ssize_t i = 0; i < count; ++i) {
        Q_EMIT received(numbers[i]);
    }
}
