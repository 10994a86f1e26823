#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/async/life_token.h"
#include "base/provider/provider.h"

template <class T>
class ProviderWatch;

// Holds the values of providers: each is made on first use, with the container's override when it
// has one, and kept for its lifetime. Destroying the container frees every value, the newest
// first. Use it from the UI thread only.
class ProviderContainer final {
public:
    ProviderContainer() = default;
    ~ProviderContainer();
    Q_DISABLE_COPY_MOVE(ProviderContainer)

    // Overrides take effect for values made after the call; set them before first use.
    template <class T>
    void overrideWith(const Provider<T>& provider, typename Provider<T>::Create create) {
        m_overrides[&provider] = [create = std::move(create)](ProviderContainer& c) {
            return std::static_pointer_cast<void>(create(c));
        };
    }
    template <class T>
    void overrideWithValue(const Provider<T>& provider, std::shared_ptr<T> value) {
        overrideWith(provider, [value = std::move(value)](ProviderContainer&) { return value; });
    }

    // The provider's value, made now when needed. A WhileWatched value that nobody watches is
    // freed on the next event-loop turn (read it through watch() to keep it).
    template <class T>
    std::shared_ptr<T> read(const Provider<T>& provider) {
        auto& entry = entryFor(provider, [&provider](ProviderContainer& c) {
            return std::static_pointer_cast<void>(provider.create(c));
        });
        return std::static_pointer_cast<T>(entry.value);
    }

    // The value, kept alive while the returned handle lives.
    template <class T>
    ProviderWatch<T> watch(const Provider<T>& provider);

    // Whether the container holds a value of the provider now.
    bool isAlive(const ProviderBase& provider) const { return m_entries.contains(&provider); }

private:
    template <class T>
    friend class ProviderWatch;

    struct Entry {
        std::shared_ptr<void> value;
        int watchers = 0;
        bool creating = false;
    };
    using ErasedCreate = std::function<std::shared_ptr<void>(ProviderContainer&)>;

    Entry& entryFor(const ProviderBase& provider, const ErasedCreate& defaultCreate);
    void addWatcher(const ProviderBase& provider);
    void removeWatcher(const ProviderBase& provider);
    void releaseIfUnwatched(const ProviderBase* provider);
    void scheduleRelease(const ProviderBase* provider);

    std::unordered_map<const ProviderBase*, Entry> m_entries;
    std::unordered_map<const ProviderBase*, ErasedCreate> m_overrides;
    std::vector<const ProviderBase*> m_creationOrder;
    // Watches and queued releases that outlive the container leave it alone.
    LifeToken m_life;
};

// A watcher of one provider's value; the value stays in the container while any watcher lives.
template <class T>
class [[nodiscard]] ProviderWatch final {
public:
    ProviderWatch() = default;
    ProviderWatch(ProviderWatch&& other) noexcept { *this = std::move(other); }
    ProviderWatch& operator=(ProviderWatch&& other) noexcept {
        if (this != &other) {
            reset();
            m_container = std::exchange(other.m_container, nullptr);
            m_provider = std::exchange(other.m_provider, nullptr);
            m_value = std::move(other.m_value);
            m_alive = std::move(other.m_alive);
        }
        return *this;
    }
    ~ProviderWatch() { reset(); }

    T* get() const { return m_value.get(); }
    T* operator->() const { return m_value.get(); }
    T& operator*() const { return *m_value; }
    const std::shared_ptr<T>& shared() const { return m_value; }
    explicit operator bool() const { return static_cast<bool>(m_value); }

    void reset() {
        if (m_container && !m_alive.expired()) {
            m_container->removeWatcher(*m_provider);
        }
        m_container = nullptr;
        m_provider = nullptr;
        m_value.reset();
    }

private:
    friend class ProviderContainer;
    ProviderWatch(ProviderContainer* container, const ProviderBase* provider,
                  std::shared_ptr<T> value, LifeToken::Watch alive)
        : m_container(container),
          m_provider(provider),
          m_value(std::move(value)),
          m_alive(std::move(alive)) {}

    ProviderContainer* m_container = nullptr;
    const ProviderBase* m_provider = nullptr;
    std::shared_ptr<T> m_value;
    LifeToken::Watch m_alive;
};

template <class T>
ProviderWatch<T> ProviderContainer::watch(const Provider<T>& provider) {
    auto value = read(provider);
    addWatcher(provider);
    return ProviderWatch<T>(this, &provider, std::move(value), m_life.watch());
}
