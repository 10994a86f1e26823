#pragma once

#include <memory>

#include "base/errors/errors.h"
#include "base/provider/provider_container.h"

// The provider's value, or null when the container can make none (a provider without a default
// that the container does not override): for a service that a platform or a run may not have.
template <class T>
std::shared_ptr<T> readIfProvided(ProviderContainer& container, const Provider<T>& provider) {
    try {
        return container.read(provider);
    } catch (const UnimplementedError&) {
        return nullptr;
    }
}
