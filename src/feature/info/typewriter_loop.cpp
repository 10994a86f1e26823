/*
 * Works out which text is on show and how far it is typed, from the time given by the caller and
 * no timer of its own. The state is the current text and the moment it began; at() moves both
 * forward, and the other two public methods call it first so that they act on the text due now.
 */
#include "feature/info/typewriter_loop.h"

#include <algorithm>

TypewriterLoop::TypewriterLoop(std::vector<int> lengths, Clock::TimePoint start,
                               std::chrono::milliseconds perCharacter,
                               std::chrono::milliseconds pause)
    : m_lengths(std::move(lengths)),
      m_perCharacter(std::max(perCharacter, std::chrono::milliseconds(1))),
      // A pause of at least a moment keeps every round of the loop moving time on.
      m_pause(std::max(pause, std::chrono::milliseconds(1))),
      m_textStart(start) {
    if (m_lengths.empty()) {
        m_lengths.push_back(0);
    }
}

std::chrono::milliseconds TypewriterLoop::typing(std::size_t text) const {
    return m_perCharacter * std::max(m_lengths[text], 0);
}

TypewriterLoop::Frame TypewriterLoop::at(Clock::TimePoint now) {
    if (now < m_textStart) {
        return {m_text, 0};
    }
    // A clock that jumps ahead by whole rounds skips them at once.
    std::chrono::milliseconds round{0};
    for (std::size_t i = 0; i < m_lengths.size(); ++i) {
        round += typing(i) + m_pause;
    }
    while (true) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - m_textStart);
        const auto typed = typing(m_text);
        if (elapsed < typed) {
            return {m_text, static_cast<int>(elapsed / m_perCharacter)};
        }
        if (elapsed < typed + m_pause) {
            return {m_text, m_lengths[m_text]};
        }
        // With 2 and 3 characters at 30 ms and 5000 ms pauses, a round is 10150 ms; 25000 ms skips
        // two rounds and leaves 4700.
        if (m_text == 0 && elapsed >= round) {
            m_textStart += round * (elapsed / round);
            continue;
        }
        m_textStart += typed + m_pause;
        m_text = (m_text + 1) % m_lengths.size();
    }
}

void TypewriterLoop::showInFull(Clock::TimePoint now) {
    at(now);
    // The earlier start wins, so a tap during the pause does not lengthen it.
    m_textStart = std::min(m_textStart, now - typing(m_text));
}

void TypewriterLoop::setLengths(std::vector<int> lengths, Clock::TimePoint now) {
    at(now);
    // m_text indexes the lengths, so a list of another size is not taken over.
    if (lengths.size() == m_lengths.size()) {
        m_lengths = std::move(lengths);
    }
    m_textStart = now;
}
