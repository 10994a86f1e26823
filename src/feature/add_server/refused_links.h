#pragma once

#include <cstddef>
#include <exception>

// The links of one import that were not added, counted by why: what the window says of them
// after an import that added others.
struct RefusedLinks {
    // Longer than a link may be (InputLimits).
    std::size_t tooLong = 0;
    // Not a link the parser or the core accepts.
    std::size_t notValid = 0;
    // The same server is stored already (the database's unique-key clash).
    std::size_t alreadyAdded = 0;
    // The database did not store it (a full disk, another failed write).
    std::size_t notStored = 0;

    std::size_t total() const { return tooLong + notValid + alreadyAdded + notStored; }
    // Counts one link's failure by its kind.
    void count(const std::exception& failure);
    RefusedLinks& operator+=(const RefusedLinks& other);
};
