#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include <QNetworkProxy>

using namespace std::chrono_literals;

struct FetchResult {
    bool ok = false;
    std::string body;
    // The network error's text when the fetch failed.
    std::string error;
};

// GET of the URL through a SOCKS5 or HTTP proxy on 127.0.0.1, run on the test's event loop, with
// the proxy's user name and password where given.
FetchResult fetchThroughProxy(const std::string& url, QNetworkProxy::ProxyType type,
                              std::uint16_t proxyPort, std::chrono::milliseconds timeout = 10s,
                              const QString& user = {}, const QString& password = {});
