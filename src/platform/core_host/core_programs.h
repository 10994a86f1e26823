#pragma once

#include <QString>

// Where the proxy core program (v2ray) and its API client (v2ctl) are.
struct CorePrograms {
    // Names the core program's path, for a core that is not on PATH.
    static constexpr const char* pathVariable = "SKARNELIO_V2RAY";

    QString core;
    QString apiClient;

    // The program the variable names, else v2ray on PATH; the API client beside it, else on PATH.
    // A program that is not found is the empty text.
    static CorePrograms locate();
};
