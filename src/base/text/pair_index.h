#pragma once

// Finding a key in an insertion-ordered list of (key, value) pairs in constant time on average.
// A short list is searched in order; from `linearSearchSize` entries on, an index by key is built
// once and kept up to date, so that a list of many keys is filled in linear time. The index holds
// copies of the keys: the list may move its entries when it grows.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

template <class Pairs>
class PairIndex final {
public:
    static constexpr std::size_t linearSearchSize = 16;

    // The entry of `key` in `pairs`, or null.
    auto* find(Pairs& pairs, std::string_view key) {
        using Entry = typename Pairs::value_type;
        if (pairs.size() < linearSearchSize) {
            for (Entry& entry : pairs) {
                if (entry.first == key) {
                    return &entry;
                }
            }
            return static_cast<Entry*>(nullptr);
        }
        if (!m_index) {
            m_index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                m_index->emplace(at(pairs, i).first, i);
            }
        }
        const auto found = m_index->find(std::string(key));
        return found == m_index->end() ? static_cast<Entry*>(nullptr) : &at(pairs, found->second);
    }

    // To be called right after a new last entry was appended to `pairs`.
    void appended(Pairs& pairs) {
        if (m_index) {
            m_index->emplace(at(pairs, pairs.size() - 1).first, pairs.size() - 1);
        }
    }

private:
    static auto& at(Pairs& pairs, std::size_t i) {
        return *(pairs.begin() + static_cast<std::ptrdiff_t>(i));
    }

    std::unique_ptr<std::unordered_map<std::string, std::size_t>> m_index;
};
