#pragma once

#include <memory>

#include <QString>

#include "base/provider/provider.h"
#include "base/state/state_notifier.h"
#include "core/model/enum_names.h"

class AppLocalizations;

// The modes of the add-server screen: the link field, the form by hand, the QR reader.
enum class ServerFormType { url, manual, qrcode };

constexpr EnumDescription<3> describeEnum(ServerFormType) {
    return {"ServerFormType", {"url", "manual", "qrcode"}};
}

namespace ServerFormTypes {
// "Url", "Manual", "QR Code" in the language shown.
QString getTitle(ServerFormType type, const AppLocalizations& texts);
}  // namespace ServerFormTypes

// The mode chosen last; it outlives the screen, so the screen opens in it again.
class ServerFormTypeTabNotifier final : public StateNotifier<ServerFormType> {
public:
    ServerFormTypeTabNotifier() : StateNotifier(ServerFormType::url) {}

    void select(ServerFormType type) { setState(type); }
};

inline const Provider<ServerFormTypeTabNotifier> serverFormTypeTabProvider{
    "serverFormTypeTabProvider",
    [](ProviderContainer&) { return std::make_shared<ServerFormTypeTabNotifier>(); }};
