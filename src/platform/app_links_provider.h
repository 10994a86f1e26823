#pragma once

#include "base/provider/provider.h"
#include "core/deeplink/app_links.h"

// The links of the run: the link on the command line and those that later launches hand over.
// `main` makes them with PlatformFactory::claimSingleInstance() before anything else, so that a
// later launch ends there; start-up puts them into the root container. Read from any other
// container it throws UnimplementedError.
inline const Provider<AppLinks> appLinksProvider{"appLinksProvider",
                                                 Provider<AppLinks>::Unimplemented{}};
