/*
 * Makes, counts and frees the values behind the container's read() and watch(). entryFor() finds
 * or builds an entry; a WhileWatched one is freed by releaseIfUnwatched(), reached when its last
 * watcher leaves or from a check queued at creation. m_entries and m_creationOrder must change
 * together, because the destructor looks up each listed provider in the map.
 */
#include "base/provider/provider_container.h"

#include <algorithm>

#include <QCoreApplication>
#include <QMetaObject>

ProviderContainer::~ProviderContainer() {
    // Must come first: watches held inside the values then find their token expired and do not
    // call back into a half-emptied container.
    m_life.end();
    // Newest first: a value may hold on to values that were made for it earlier.
    while (!m_creationOrder.empty()) {
        const ProviderBase* provider = m_creationOrder.back();
        m_creationOrder.pop_back();
        auto node = m_entries.extract(provider);
        node.mapped().value.reset();
    }
}

ProviderContainer::Entry& ProviderContainer::entryFor(const ProviderBase& provider,
                                                      const ErasedCreate& defaultCreate) {
    if (auto it = m_entries.find(&provider); it != m_entries.end()) {
        // A cycle shows here: if A's create reads B and B's reads A, A's entry is found still
        // marked, and the throw erases each entry it passes through.
        if (it->second.creating) {
            throw StateError(provider.name() + " depends on itself");
        }
        return it->second;
    }
    auto& entry = m_entries[&provider];
    entry.creating = true;
    try {
        auto overridden = m_overrides.find(&provider);
        entry.value =
            overridden != m_overrides.end() ? overridden->second(*this) : defaultCreate(*this);
    } catch (...) {
        m_entries.erase(&provider);
        throw;
    }
    entry.creating = false;
    // Added after create returns, so values first made during it stand earlier and are freed
    // later.
    m_creationOrder.push_back(&provider);
    if (provider.lifetime() == ProviderLifetime::WhileWatched) {
        // watch() adds its watcher right after the read, so the queued check finds a count of 1
        // and leaves the value.
        scheduleRelease(&provider);
    }
    return entry;
}

void ProviderContainer::addWatcher(const ProviderBase& provider) {
    ++m_entries.at(&provider).watchers;
}

void ProviderContainer::removeWatcher(const ProviderBase& provider) {
    auto it = m_entries.find(&provider);
    if (it == m_entries.end()) {
        return;
    }
    if (--it->second.watchers == 0) {
        releaseIfUnwatched(&provider);
    }
}

void ProviderContainer::releaseIfUnwatched(const ProviderBase* provider) {
    auto it = m_entries.find(provider);
    if (it == m_entries.end() || it->second.watchers > 0 || it->second.creating ||
        provider->lifetime() != ProviderLifetime::WhileWatched) {
        return;
    }
    std::erase(m_creationOrder, provider);
    // Take the value out first: its destructor may read or release other providers.
    auto value = std::move(it->second.value);
    m_entries.erase(it);
    value.reset();
}

void ProviderContainer::scheduleRelease(const ProviderBase* provider) {
    auto* app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    LifeToken::Watch alive = m_life.watch();
    QMetaObject::invokeMethod(
        app,
        [this, alive, provider] {
            if (!alive.expired()) {
                releaseIfUnwatched(provider);
            }
        },
        Qt::QueuedConnection);
}
