#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "base/async/clock.h"

// Texts typed out one after the other, round and round: one character every `perCharacter`, then
// the whole text stands for `pause` before the next one begins. Showing a text in full (a tap)
// ends its typing at once, and its pause begins then. Time comes from the caller, so the frames
// follow whatever clock it reads.
class TypewriterLoop final {
public:
    struct Frame {
        std::size_t text = 0;
        int characters = 0;
        bool operator==(const Frame&) const = default;
    };

    static constexpr std::chrono::milliseconds defaultPerCharacter{30};
    static constexpr std::chrono::milliseconds defaultPause{5000};

    // `lengths`: the characters of each text, at least one text.
    TypewriterLoop(std::vector<int> lengths, Clock::TimePoint start,
                   std::chrono::milliseconds perCharacter = defaultPerCharacter,
                   std::chrono::milliseconds pause = defaultPause);

    Frame at(Clock::TimePoint now);
    void showInFull(Clock::TimePoint now);
    // New texts (another language) in the same places; the text being typed starts again.
    void setLengths(std::vector<int> lengths, Clock::TimePoint now);

private:
    std::chrono::milliseconds typing(std::size_t text) const;

    std::vector<int> m_lengths;
    std::chrono::milliseconds m_perCharacter;
    std::chrono::milliseconds m_pause;
    std::size_t m_text = 0;
    Clock::TimePoint m_textStart;
};
