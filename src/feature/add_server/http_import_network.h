/*
 * Adapts HttpRepository to the ImportNetwork interface by forwarding each request and handing back
 * the repository's own task, so its results and failures reach the importer unchanged.
 */
#pragma once

#include <memory>
#include <utility>

#include "core/repository/http_repository.h"
#include "feature/add_server/import_network.h"

// The import's requests through the application's HTTP service.
class HttpImportNetwork final : public ImportNetwork {
public:
    explicit HttpImportNetwork(std::shared_ptr<HttpRepository> http) : m_http(std::move(http)) {}

    QCoro::Task<std::string> getHttp(std::string url) override {
        return m_http->getHttp(std::move(url));
    }
    QCoro::Task<std::string> getHttpUsingProxy(std::string url, int port) override {
        return m_http->getHttpUsingProxy(std::move(url), port);
    }
    QCoro::Task<IpInfo> getIpInfo(std::string address) override {
        return m_http->getIpInfo(std::move(address));
    }

private:
    // Dereferenced without a check, so it must not be null.
    std::shared_ptr<HttpRepository> m_http;
};
