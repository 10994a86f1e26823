#pragma once

#include <QString>

// Where the proxy core program (v2ray) is.
struct CorePrograms {
    // Names the core program's path, for a core that is not on PATH.
    static constexpr const char* pathVariable = "SKARNELIO_V2RAY";

    QString core;

    // The program the variable names, else v2ray on PATH; the empty text when it is not found.
    static CorePrograms locate();
};
