#pragma once

#include <memory>
#include <string>

#include "base/provider/provider.h"
#include "base/state/state_notifier.h"
#include "feature/settings/settings_notifier.h"

// The language the interface shows, as a language code ("fa"); the application view follows it.
// It is the settings' language, in memory: a change shows at once, before it is saved.
class LocaleNotifier : public StateNotifier<std::string> {
public:
    explicit LocaleNotifier(std::shared_ptr<SettingsNotifier> settings)
        : StateNotifier<std::string>(settings->state().language()),
          m_settings(std::move(settings)),
          m_following(m_settings->listen(
              [this](const SettingsState& state) { setState(state.language()); })) {}

protected:
    explicit LocaleNotifier(std::string language)
        : StateNotifier<std::string>(std::move(language)) {}

private:
    std::shared_ptr<SettingsNotifier> m_settings;
    Subscription m_following;
};

inline const Provider<LocaleNotifier> localeProvider{
    "localeProvider",
    [](ProviderContainer& container) {
        return std::make_shared<LocaleNotifier>(container.read(settingsNotifierProvider));
    },
    ProviderLifetime::WhileWatched};
