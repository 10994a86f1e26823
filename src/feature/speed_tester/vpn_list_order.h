#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

// The order in which a list sorted by speed is tested: cut into chunks, each chunk shuffled, then
// one element of every chunk at a time. So a run walks one random server from each part of the
// order before the second of any part.
namespace VpnListOrder {

// A uniformly random index from 0 to bound - 1 (bound is at least 1).
using DrawIndex = std::function<std::size_t(std::size_t bound)>;

// Consecutive chunks of `size`; the last holds what remains. A size of 0 (fewer than ten
// candidates) keeps the whole list as one chunk.
template <class T>
std::vector<std::vector<T>> chunkVpnList(const std::vector<T>& list, std::size_t size) {
    if (list.empty()) {
        return {};
    }
    if (size == 0) {
        return {list};
    }
    std::vector<std::vector<T>> chunks;
    for (std::size_t begin = 0; begin < list.size(); begin += size) {
        const std::size_t end = std::min(list.size(), begin + size);
        chunks.emplace_back(list.begin() + static_cast<std::ptrdiff_t>(begin),
                            list.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return chunks;
}

// Fisher-Yates from the last position down to the second.
template <class T>
void shuffleChunk(std::vector<T>& chunk, const DrawIndex& drawIndex) {
    for (std::size_t i = chunk.size(); i > 1; --i) {
        std::swap(chunk[i - 1], chunk[drawIndex(i)]);
    }
}

// Position by position, chunk by chunk: the element at p of every chunk that has one.
template <class T>
std::vector<T> flattenList(const std::vector<std::vector<T>>& chunks) {
    std::size_t longest = 0;
    std::size_t total = 0;
    for (const auto& chunk : chunks) {
        longest = std::max(longest, chunk.size());
        total += chunk.size();
    }
    std::vector<T> flat;
    flat.reserve(total);
    for (std::size_t p = 0; p < longest; ++p) {
        for (const auto& chunk : chunks) {
            if (p < chunk.size()) {
                flat.push_back(chunk[p]);
            }
        }
    }
    return flat;
}

template <class T>
std::vector<T> chunkAndShuffleVpnList(const std::vector<T>& list, std::size_t size,
                                      const DrawIndex& drawIndex) {
    auto chunks = chunkVpnList(list, size);
    for (auto& chunk : chunks) {
        shuffleChunk(chunk, drawIndex);
    }
    return flattenList(chunks);
}

}  // namespace VpnListOrder
