#pragma once

#include <memory>

#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"
#include "core/services/share_service.h"

// The desktop has no share sheet: the text goes to the clipboard and the snack bar says
// "Copied to your clipboard!" in the language shown.
class DesktopShareService final : public ShareService {
public:
    explicit DesktopShareService(std::shared_ptr<GlobalKey<Messenger>> messenger);

    void share(const QString& text, const QString& subject) override;

private:
    std::shared_ptr<GlobalKey<Messenger>> m_messenger;
};
