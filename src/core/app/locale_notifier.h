#pragma once

#include <memory>
#include <string>

#include "base/provider/provider.h"
#include "base/state/state_notifier.h"
#include "core/utils/utils.h"

// The language the interface shows, as a language code ("fa"); the application view follows it.
// Until it follows the settings' language, it holds the language of the system's locale.
class LocaleNotifier : public StateNotifier<std::string> {
public:
    LocaleNotifier() : StateNotifier<std::string>(Utils::localeLanguage()) {}

protected:
    explicit LocaleNotifier(std::string language)
        : StateNotifier<std::string>(std::move(language)) {}
};

inline const Provider<LocaleNotifier> localeProvider{
    "localeProvider", [](ProviderContainer&) { return std::make_shared<LocaleNotifier>(); },
    ProviderLifetime::WhileWatched};
