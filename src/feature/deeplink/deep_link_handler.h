#pragma once

#include <memory>

#include <qcoro/qcorotask.h>
#include <QString>

#include "base/provider/provider.h"

class ProviderContainer;

// Acts on the links of the application's scheme:
//   skn://config?url=<link>   and  skn://config/add?url=<link>  open the add-server screen with
//                                  the link ("Config ready to add."; "Missing config url." when
//                                  the url is missing or empty, and nothing opens);
//   skn://login                    ends a pending e-mail confirmation, selects the profile tab
//                                  and goes home.
// Other schemes, hosts and first path segments are ignored. Scheme and host match without regard
// to case. The url parameter is percent-decoded; a "+" in it stays a "+", because links carry
// base64 text.
class DeepLinkHandler final {
public:
    // Reads the navigator, the snack-bar host, the account and the home tab through `container`.
    explicit DeepLinkHandler(ProviderContainer& container);

    QCoro::Task<void> handle(const QString& link);

private:
    void handleConfig(const QString& path, const std::optional<QString>& url);
    void handleLogin();

    ProviderContainer& m_container;
};

inline const Provider<DeepLinkHandler> deepLinkHandlerProvider{
    "deepLinkHandlerProvider",
    [](ProviderContainer& c) { return std::make_shared<DeepLinkHandler>(c); }};
