#pragma once

#include <map>
#include <memory>
#include <string>

#include "base/provider/provider.h"
#include "base/provider/provider_container.h"

// Where pages left their scrolling, by storage key, so that a page opened again during the run
// shows the place the user left (never stored).
class PageStorage final {
public:
    PageStorage() = default;
    Q_DISABLE_COPY_MOVE(PageStorage)

    // 0 for a key never written.
    int offset(const std::string& key) const {
        const auto it = m_offsets.find(key);
        return it == m_offsets.end() ? 0 : it->second;
    }
    void setOffset(const std::string& key, int offset) { m_offsets[key] = offset; }

private:
    std::map<std::string, int> m_offsets;
};

inline const Provider<PageStorage> pageStorageProvider{
    "pageStorageProvider", [](ProviderContainer&) { return std::make_shared<PageStorage>(); }};
