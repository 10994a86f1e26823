#pragma once

#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

// What the native side asks the application when traffic stops passing through the connection's
// server and the user has asked for automatic switching: the other servers of the user's list it
// may switch to, best first, each with the core configuration a start would give it. The native
// side tests them and keeps the connection on the one that answers fastest.
class AlternativeServers {
public:
    struct Candidate {
        std::string vpnId;
        // The core configuration as JSON text, built with the settings of the running connection.
        std::string configuration;
    };

    virtual ~AlternativeServers() = default;

    // Never the server with `lostVpnId`; empty when there is no other.
    virtual QCoro::Task<std::vector<Candidate>> candidates(std::string lostVpnId) = 0;
};
