#pragma once

#include <memory>

#include <QCoreApplication>

#include "base/provider/provider.h"
#include "core/deeplink/app_links.h"
#include "platform/platform_factory.h"

// The links of the run: the link on the command line and those that later launches hand over.
// Start-up calls PlatformFactory::handOverAppLink() before anything else, so that a second launch
// ends there.
inline const Provider<AppLinks> appLinksProvider{
    "appLinksProvider", [](ProviderContainer&) {
        return std::shared_ptr<AppLinks>(
            PlatformFactory::createAppLinks(QCoreApplication::arguments()));
    }};
