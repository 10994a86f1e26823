#pragma once

#include <string>

// What a client must present to the core's web socket: the token made for this run and the
// client's name. The token is a secret of the run: it goes into the socket address and nowhere
// else (never into a log line or an error text).
struct CoreAccess {
    static constexpr const char* clientName = "skarnelio";
    static constexpr const char* probeClientName = "testClient";
    static constexpr const char* socketPath = "/skarnelio";
    static constexpr int tokenLength = 150;

    std::string token;

    // A fresh token of the base64 alphabet from the system's secure random source.
    static CoreAccess generate();

    // "ws://127.0.0.1:PORT/skarnelio?token=…&name=skarnelio".
    std::string clientAddress(int port) const;
    // "ws://127.0.0.1:PORT/skarnelio?name=testClient".
    static std::string probeAddress(int port);
    // The address without its query, the only form of it that may be logged.
    static std::string loggableAddress(const std::string& address);
};
