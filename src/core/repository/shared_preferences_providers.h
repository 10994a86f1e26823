#pragma once

#include <memory>

#include "base/provider/provider.h"
#include "base/provider/provider_container.h"
#include "core/repository/data_protection.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_repository.h"

// The preference store of the run. Start-up opens it (after the health check of the file) and
// overrides this provider with it; reading it before that fails with UnimplementedError.
inline const Provider<SharedPreferences> sharedPreferencesProvider{
    "sharedPreferencesProvider", Provider<SharedPreferences>::Unimplemented{}};

// The user's data protection, which seals the secrets of the store. Start-up overrides it with
// PlatformFactory::createDataProtection(); tests with a fake.
inline const Provider<DataProtection> dataProtectionProvider{
    "dataProtectionProvider", Provider<DataProtection>::Unimplemented{}};

// The one typed facade over the store.
inline const Provider<SharedPreferencesRepository> sharedPreferencesRepositoryProvider{
    "sharedPreferencesRepositoryProvider", [](ProviderContainer& container) {
        return std::make_shared<SharedPreferencesRepository>(
            container.read(sharedPreferencesProvider), container.read(dataProtectionProvider));
    }};
