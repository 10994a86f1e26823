#pragma once

#include "core/services/cloud_messaging_repository.h"

// The desktop's messaging service: no token, no messages; every step completes at once.
class DesktopMessagingRepository final : public CloudMessagingRepository {
public:
    QCoro::Task<std::optional<std::string>> getToken() override { co_return std::nullopt; }
    QCoro::Task<void> requestPermission() override { co_return; }
    QCoro::Task<void> listenForMessages() override { co_return; }
};
