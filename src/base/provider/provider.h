#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <QtGlobal>

#include "base/errors/errors.h"

class ProviderContainer;

// How long a provider's value lives in its container.
enum class ProviderLifetime {
    Run,           // from first use until the container goes
    WhileWatched,  // while something watches it; freed when the last watcher goes
};

// The identity of a provider; containers key their values by its address, so providers are
// global constants that are never copied.
class ProviderBase {
public:
    ProviderBase(std::string name, ProviderLifetime lifetime)
        : m_name(std::move(name)), m_lifetime(lifetime) {}
    virtual ~ProviderBase() = default;
    Q_DISABLE_COPY_MOVE(ProviderBase)

    const std::string& name() const { return m_name; }
    ProviderLifetime lifetime() const { return m_lifetime; }

private:
    std::string m_name;
    ProviderLifetime m_lifetime;
};

// A named way to make one shared object (a notifier, repository or service) in a container:
//
//   inline const Provider<SettingsNotifier> settingsNotifierProvider{
//       "settingsNotifierProvider",
//       [](ProviderContainer& c) { return std::make_shared<SettingsNotifier>(c); }};
//
// A provider whose value only start-up can make is declared unimplemented; reading it from a
// container that does not override it throws UnimplementedError.
template <class T>
class Provider final : public ProviderBase {
public:
    using Value = T;
    using Create = std::function<std::shared_ptr<T>(ProviderContainer&)>;
    struct Unimplemented {};

    Provider(std::string name, Create create, ProviderLifetime lifetime = ProviderLifetime::Run)
        : ProviderBase(std::move(name), lifetime), m_create(std::move(create)) {}
    Provider(std::string name, Unimplemented, ProviderLifetime lifetime = ProviderLifetime::Run)
        : ProviderBase(std::move(name), lifetime) {}

    std::shared_ptr<T> create(ProviderContainer& container) const {
        if (!m_create) {
            throw UnimplementedError(name() +
                                     " has no default; the root container must override it");
        }
        return m_create(container);
    }

private:
    Create m_create;
};

// Providers keyed by an argument (a query's search text, a server id): family(arg) is the member
// provider of that argument, the same object for equal arguments.
template <class T, class Arg>
class ProviderFamily final {
public:
    using Create = std::function<std::shared_ptr<T>(ProviderContainer&, const Arg&)>;

    ProviderFamily(std::string name, Create create,
                   ProviderLifetime lifetime = ProviderLifetime::WhileWatched)
        : m_name(std::move(name)), m_create(std::move(create)), m_lifetime(lifetime) {}
    Q_DISABLE_COPY_MOVE(ProviderFamily)

    const Provider<T>& operator()(const Arg& arg) const {
        auto it = m_members.find(arg);
        if (it == m_members.end()) {
            auto create = [f = m_create, arg](ProviderContainer& c) { return f(c, arg); };
            it = m_members.emplace(arg, std::make_unique<Provider<T>>(m_name, create, m_lifetime))
                     .first;
        }
        return *it->second;
    }

private:
    std::string m_name;
    Create m_create;
    ProviderLifetime m_lifetime;
    mutable std::map<Arg, std::unique_ptr<Provider<T>>> m_members;
};
