#pragma once

#include <QUrl>

#include "base/provider/provider.h"

// Hands an address to the desktop, which opens it in the user's browser or mail program.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // False when nothing could open it.
    virtual bool open(const QUrl& url) = 0;
};

// Only start-up can make it; read from any other container it throws UnimplementedError.
inline const Provider<UrlOpener> urlOpenerProvider{"urlOpenerProvider",
                                                   Provider<UrlOpener>::Unimplemented{}};
