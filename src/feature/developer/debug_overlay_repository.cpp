/*
 * Holds log lines in a deque behind one mutex. After construction, each method locks it for its
 * whole body and hands out copies, so a caller never holds a reference that a later add() could
 * invalidate. Positions seen in one call may have shifted by the next.
 */
#include "feature/developer/debug_overlay_repository.h"

#include "base/errors/errors.h"

// Zero becomes 1, since add() would otherwise call pop_front() on an empty deque.
DebugOverlayRepository::DebugOverlayRepository(std::size_t capacity)
    : m_capacity(capacity == 0 ? 1 : capacity) {}

void DebugOverlayRepository::add(std::string line) {
    std::lock_guard lock(m_mutex);
    if (m_lines.size() == m_capacity) {
        m_lines.pop_front();
    }
    m_lines.push_back(std::move(line));
}

std::size_t DebugOverlayRepository::size() const {
    std::lock_guard lock(m_mutex);
    return m_lines.size();
}

std::string DebugOverlayRepository::getLogByIndex(std::size_t index) const {
    std::lock_guard lock(m_mutex);
    if (index >= m_lines.size()) {
        throw RangeError("Log line index is outside the log");
    }
    return m_lines[index];
}

std::vector<std::string> DebugOverlayRepository::lines() const {
    std::lock_guard lock(m_mutex);
    return {m_lines.begin(), m_lines.end()};
}

QByteArray DebugOverlayRepository::allLogs() const {
    std::lock_guard lock(m_mutex);
    QByteArray bytes;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (i > 0) {
            bytes.append('\n');
        }
        bytes.append(m_lines[i].data(), static_cast<qsizetype>(m_lines[i].size()));
    }
    return bytes;
}
