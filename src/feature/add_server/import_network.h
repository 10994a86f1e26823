#pragma once

#include <string>

#include <qcoro/qcorotask.h>

#include "core/model/ip_info.h"

// The network requests of the import: the download of a server list, directly or through the
// running core's local SOCKS port, and the location of an address. HttpImportNetwork makes them
// with the application's HTTP service.
class ImportNetwork {
public:
    virtual ~ImportNetwork() = default;

    // The body as text. Fails with the HttpError of the request, whose kind the import reads.
    virtual QCoro::Task<std::string> getHttp(std::string url) = 0;
    // The same through the SOCKS5 proxy at 127.0.0.1 and the port.
    virtual QCoro::Task<std::string> getHttpUsingProxy(std::string url, int port) = 0;
    // The location; a failed look-up answers with the country name "error".
    virtual QCoro::Task<IpInfo> getIpInfo(std::string address) = 0;
};
