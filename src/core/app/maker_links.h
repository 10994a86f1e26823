#pragma once

#include <string>

#include "base/provider/provider.h"

// The maker's public addresses, which the about screen and the house ad show (build settings).
struct MakerLinks {
    // The web site, "https://host/".
    std::string website;
    std::string contactEmail;
    // The maker's channels on a messenger, a photo-sharing, a microblogging and a video service.
    std::string telegram;
    std::string instagram;
    std::string x;
    std::string youtube;

    bool operator==(const MakerLinks&) const = default;
};

// Only start-up can make it; read from any other container it throws UnimplementedError.
inline const Provider<MakerLinks> makerLinksProvider{"makerLinksProvider",
                                                     Provider<MakerLinks>::Unimplemented{}};
