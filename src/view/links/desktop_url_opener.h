#pragma once

#include "core/services/url_opener.h"

// Opens addresses through QDesktopServices, in the desktop's default program.
class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};
