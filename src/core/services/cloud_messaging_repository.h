#pragma once

#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "base/provider/provider.h"

// Push messages from the maker's messaging service. The desktop receives none.
class CloudMessagingRepository {
public:
    virtual ~CloudMessagingRepository() = default;

    // The service of this platform.
    static std::shared_ptr<CloudMessagingRepository> init();

    // This installation's push token; nothing where there is no push service.
    virtual QCoro::Task<std::optional<std::string>> getToken() = 0;
    // The set-up steps after the token: asking the user's permission, then starting to listen.
    virtual QCoro::Task<void> requestPermission() = 0;
    virtual QCoro::Task<void> listenForMessages() = 0;
};

// Only start-up can make it; read from any other container it throws UnimplementedError.
inline const Provider<CloudMessagingRepository> cloudMessagingRepositoryProvider{
    "cloudMessagingRepositoryProvider", Provider<CloudMessagingRepository>::Unimplemented{}};
