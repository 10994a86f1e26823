#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/errors/errors.h"
#include "core/system/custom_proxy_manager.h"

// A system proxy for tests: it records every request and holds the port the desktop would use.
class RecordingProxyManager final : public CustomProxyManager {
public:
    struct Request {
        std::optional<int> port;  // none: cleared
        std::optional<Credentials> credentials = std::nullopt;
        bool operator==(const Request&) const = default;
    };

    QCoro::Task<void> setAsSystemProxy(int port, std::optional<Credentials> credentials) override {
        m_requests.push_back({port, credentials});
        if (m_unavailable) {
            throw DesktopProxyUnavailable("the desktop has no proxy setting");
        }
        if (m_failing) {
            throw StateError("the desktop refused the proxy setting");
        }
        m_port = port;
        co_return;
    }
    QCoro::Task<void> cleanSystemProxy() override {
        m_requests.push_back({std::nullopt});
        if (m_failing) {
            throw StateError("the desktop refused the proxy setting");
        }
        m_port.reset();
        co_return;
    }
    bool keepsDesktopSettings() const override { return m_port.has_value(); }

    // The port of the proxy now set, none when cleared.
    std::optional<int> port() const { return m_port; }
    const std::vector<Request>& requests() const { return m_requests; }
    // Every later request is recorded and then fails.
    void setFailing(bool failing) { m_failing = failing; }
    // Every later setting is recorded and fails as on a desktop without a proxy setting.
    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }

private:
    std::optional<int> m_port;
    std::vector<Request> m_requests;
    bool m_failing = false;
    bool m_unavailable = false;
};
