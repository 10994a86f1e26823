/*
 * Keeps the server form's state and turns it into stored server rows. setState fills the form and
 * snapshots it in m_filled; updateState and setPublic then change it, and hasUnsavedEntries
 * compares the two. submit runs as a coroutine: it turns the state into a specification map,
 * checks it, looks up the location, writes the row and resets the form. WARP takes another path,
 * in which a stored account is loaded first and a new one registered only when none was found.
 * Coroutines here may outlive the notifier, so they hold copies of their dependencies and test a
 * life token before touching members again.
 */
#include "feature/server_forms/vpn_server_form_notifier.h"

#include <utility>

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "core/model/date_time.h"
#include "core/model/vpn.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database/live_query_first_result.h"
#include "core/utils/integer_text.h"
#include "core/utils/share_link/vpn_config.h"
#include "core/utils/utils.h"
#include "core/utils/validator.h"
#include "feature/server_forms/server_form_check.h"
#include "feature/server_forms/vpn_server_form_specification.h"

namespace {

// Written as the url of rows made here. When submit finds the row already stored, the stored url
// takes its place.
constexpr const char* formLink = "skarnelio://";

const Logger& vpnServerFormNotifierLog() {
    return Logger::get("VpnServerFormNotifier");
}

// submit is the caller, and it has already returned for the none and warp states, whose
// specification is absent. The throw after the switch covers the two protocols that have no server
// config to build.
VpnConfig configFor(VPNProtocol protocol, SpecificationMap map) {
    switch (protocol) {
        case VPNProtocol::vmess:
            return VpnConfig::vmess(std::move(map));
        case VPNProtocol::vless:
            return VpnConfig::vless(std::move(map));
        case VPNProtocol::trojan:
            return VpnConfig::trojan(std::move(map));
        case VPNProtocol::shadowsocks:
            return VpnConfig::shadowsocks(std::move(map));
        case VPNProtocol::socks:
            return VpnConfig::socks(std::move(map));
        case VPNProtocol::ssh:
            return VpnConfig::ssh(std::move(map));
        case VPNProtocol::wireguard:
            return VpnConfig::wireguard(std::move(map));
        case VPNProtocol::warp:
            return VpnConfig::warp(std::move(map));
        case VPNProtocol::skarnelio:
        case VPNProtocol::none:
            break;
    }
    throw ArgumentError("the form saves no server of protocol " + enumText(protocol));
}

// The text must parse and lie in the range, so "0" and "70000" both throw. `what` opens the
// message, as in "port is no port from 1 to 65535".
std::int64_t requirePort(const std::string& text, std::string_view what) {
    const std::optional<int> port = parseDecimalInt(text);
    if (!port || *port < 1 || *port > 65535) {
        throw FormatError(std::string(what) + " is no port from 1 to 65535");
    }
    return *port;
}

// The address whose location is looked up: an IPv4 address as it is, else the first address of the
// name, else the name itself.
QCoro::Task<std::string> resolvedAddress(std::shared_ptr<DnsResolver> resolver,
                                         std::string address) {
    if (Validator::isIPAddress(address)) {
        co_return address;
    }
    // ipLookup gets the resolver by reference. The shared_ptr parameter is a copy in the
    // coroutine's frame and keeps the resolver alive until the awaited answer arrives.
    QCoro::Task<std::optional<std::string>> lookup = Utils::ipLookup(*resolver, address);
    const std::optional<std::string> found = co_await std::move(lookup);
    std::string result = found.value_or(address);
    co_return result;
}

// A failed look-up leaves the server without a location, it does not fail the save.
QCoro::Task<IpInfo> locationOf(std::shared_ptr<HttpRepository> http, std::string address) {
    // A failure of the look-up surfaces at the co_await, so the await has to stay inside the try
    // together with the call.
    try {
        QCoro::Task<IpInfo> lookup = http->getIpInfo(address);
        IpInfo location = co_await std::move(lookup);
        co_return location;
    } catch (const std::exception& error) {
        vpnServerFormNotifierLog().fine("The server's location is unknown", error);
    }
    co_return HttpRepository::errorLocation(address);
}

QCoro::Task<std::optional<Vpn>> storedServer(std::shared_ptr<Database> database,
                                             std::optional<std::string> id) {
    // A new server has no id, so the database is not asked. submit takes an empty result as
    // "added" and a found row as "updated".
    if (!id) {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<Vpn>> query = firstResult(database->vpnDao().watchVpn(*id));
    std::optional<Vpn> stored = co_await std::move(query);
    co_return stored;
}

// A stored key that cannot be read is replaced: a WireGuard key can always be made anew.
SecretKeyGenerator makeKeys(const SharedPreferencesRepository& preferences) {
    // Covers both reading the preference and building the generator from it. The constructor tests
    // the resulting key for emptiness and generates one if needed.
    try {
        return SecretKeyGenerator(preferences.getUserPrivateKey());
    } catch (const std::exception& error) {
        vpnServerFormNotifierLog().warning(
            "The stored WireGuard key is unreadable; a new one is made", error);
        return SecretKeyGenerator();
    }
}

// The stored specification of a registered account; `secretKey` is the installation's private key,
// whose public key the account was registered with.
SpecificationMap warpSpecification(const Warp::WarpAccount& account, const std::string& secretKey,
                                   VPNProtocol protocol) {
    // front() on an empty vector is undefined, so the peers are checked before it, and the ports
    // are checked for presence and content before theirs.
    if (account.config.peers.empty()) {
        throw FormatError("the WARP reply names no peer");
    }
    const Warp::Peer& peer = account.config.peers.front();
    if (!peer.endpoint.ports || peer.endpoint.ports->empty()) {
        throw FormatError("the WARP reply names no port of its peer");
    }
    // Joins the bytes with commas: 12, 0, 255 become "12,0,255". The text is empty only before the
    // first byte, so that one gets no comma. The form's reader splits the text at the same commas.
    std::string reserved;
    for (const int byte : account.config.reserved()) {
        reserved += reserved.empty() ? "" : ",";
        reserved += std::to_string(byte);
    }
    // Only the first peer and its first port are used. The mtu is repeated in the WarpFormState
    // shown after a registration; change both together, or the form and the stored row differ.
    return {{"address", peer.endpoint.ipv4()},
            {"port", std::to_string(peer.endpoint.ports->front())},
            {"secretKey", secretKey},
            {"publicKey", peer.publicKey},
            {"reserved", reserved},
            {"localAddress", account.config.interface.localAddresses()},
            {"mtu", "1280"},
            {"ps", "WARP skarnelio"},
            {"protocol", std::string(enumName(protocol))},
            {"private", "false"}};
}

}  // namespace

// makeKeys reads m_dependencies, not the moved-from parameter. This works because m_dependencies
// is declared before m_keys, and members are initialised in the order of declaration.
VpnServerFormNotifier::VpnServerFormNotifier(Dependencies dependencies)
    : StateNotifier<VpnServerFormState>(NoneFormState{}),
      m_dependencies(std::move(dependencies)),
      m_keys(makeKeys(*m_dependencies.preferences)) {
    if (m_keys.privateKey().empty()) {
        const std::string key = m_keys.generatePrivateKey();
        try {
            m_dependencies.preferences->setUserPrivateKey(key);
        } catch (const std::exception& error) {
            // The key still serves this run; the next one makes another.
            vpnServerFormNotifierLog().warning("The WireGuard key could not be stored", error);
        }
    }
    // Nobody awaits this load. It may end after the notifier is gone, which is why loadWarpAccount
    // checks m_life before it writes a member.
    spawnGuarded(loadWarpAccount());
}

VpnServerFormNotifier::~VpnServerFormNotifier() = default;

// The base class must be named: setState(Fill) in this class hides the inherited setState.
void VpnServerFormNotifier::replace(VpnServerFormState state) {
    StateNotifier<VpnServerFormState>::setState(std::move(state));
}

void VpnServerFormNotifier::setState(Fill fill) {
    if (!fill.protocol && !fill.vpnSpecification) {
        return;
    }
    // An explicit protocol wins over the map's own "protocol" entry: trojan given with a map that
    // says vless is read as trojan.
    VPNProtocol protocol{};
    if (fill.protocol) {
        protocol = *fill.protocol;
    } else {
        protocol = requireEnumFromName<VPNProtocol>(fill.vpnSpecification->value("protocol"));
    }
    if (protocol == VPNProtocol::skarnelio) {
        return;
    }
    // Points at the given map or the kept WARP one, without a copy. Both stay in place while
    // fromSpecification reads them; only the id is moved out of `fill`.
    const SpecificationMap* map = fill.vpnSpecification ? &*fill.vpnSpecification : nullptr;
    if (protocol == VPNProtocol::warp && !map && m_warpSpecification) {
        map = &*m_warpSpecification;
    }
    // Choosing warp before an account is loaded or registered ends here with a blank form. The
    // none protocol ignores a map.
    if (protocol == VPNProtocol::none || !map) {
        replace(ServerForm::blank(protocol));
    } else {
        replace(ServerFormSpecification::fromSpecification(protocol, *map, std::move(fill.id)));
    }
    // Taken from the state after the fill, so that hasUnsavedEntries compares like with like.
    m_filled = state();
}

// Compares with a snapshot instead of counting edits, so code that refills the form has to renew
// m_filled after its replace, as setState and submit do. A registration leaves the snapshot alone,
// since the warp state it shows answers false here.
bool VpnServerFormNotifier::hasUnsavedEntries() const {
    const VPNProtocol protocol = ServerForm::vpnProtocol(state());
    return protocol != VPNProtocol::none && protocol != VPNProtocol::warp && state() != m_filled;
}

// Leaves m_filled as it was: that difference is what marks the views' edits as unsaved.
void VpnServerFormNotifier::updateState(VpnServerFormState state) {
    replace(std::move(state));
}

// An absent value counts as false. The visit changes the flag within the current variant, and the
// explicit return type gives every alternative the single result type that std::visit demands.
void VpnServerFormNotifier::setPublic(std::optional<bool> value) {
    replace(std::visit(
        [value](const auto& variant) -> VpnServerFormState {
            return variant.copyWith({.isPublic = value.value_or(false)});
        },
        state()));
}

QCoro::Task<VpnServerFormNotifier::Saved> VpnServerFormNotifier::submit() {
    // A copy, so edits made while the look-ups run do not reach the row.
    const VpnServerFormState form = state();
    std::optional<SpecificationMap> specification = ServerFormSpecification::toSpecification(form);
    if (!specification) {
        co_return Saved::nothing;
    }
    if (std::vector<FieldRefusal> refused = ServerFormCheck::refusals(form); !refused.empty()) {
        throw ServerFormRefused(std::move(refused));
    }
    // Everything the save needs is held here: it completes even when the form is closed meanwhile.
    const Dependencies dependencies = m_dependencies;
    // Taken before the first co_await. After each suspension `this` may be destroyed, and this
    // watch is the only way to know whether members can still be used.
    const LifeToken::Watch alive = m_life.watch();
    const VpnConfig config = configFor(ServerForm::vpnProtocol(form), std::move(*specification));
    // Checked before the look-ups, so a port out of range fails without network traffic.
    const std::int64_t port = requirePort(config.port(), "port");

    // The resolved address serves only the location look-up. The row keeps the address from the
    // form, so a host name stays a host name.
    QCoro::Task<std::string> resolving = resolvedAddress(dependencies.resolver, config.address());
    const std::string resolved = co_await std::move(resolving);
    QCoro::Task<IpInfo> locating = locationOf(dependencies.httpRepository, resolved);
    const IpInfo location = co_await std::move(locating);

    // The country code is stored in lower case, "DE" as "de". The id is the form's uuid, absent
    // for a new server.
    Vpn row{
        .ip = config.address(),
        .port = port,
        .country = QString::fromStdString(location.countryCode).toLower().toStdString(),
        .config = config.vpnSpecificationString(),
        .createDate = DateTime::fromClock(dependencies.clock->now()),
        .url = formLink,
        .city = location.city,
        .id = ServerForm::uuid(form),
        .owner = dependencies.clientId,
        .remark = config.remark(),
        .protocol = config.protocol(),
        .isPublic = ServerForm::isPublic(form),
    };
    // An edited server keeps where it came from.
    QCoro::Task<std::optional<Vpn>> reading = storedServer(dependencies.database, row.id);
    // Read just before the write. If the edited row has been deleted meanwhile, nothing is found:
    // the row keeps formLink as its url and the save reports `added`.
    const std::optional<Vpn> stored = co_await std::move(reading);
    if (stored) {
        row.url = stored->url;
        row.subscription = stored->subscription;
    }
    dependencies.database->vpnDao().upsert(row);
    // Comes after the upsert, because a failed write throws and must leave the entries in the
    // form. Resetting m_filled with the state leaves nothing unsaved.
    if (!alive.expired()) {
        replace(NoneFormState{});
        m_filled = state();
    }
    co_return stored ? Saved::updated : Saved::added;
}

// Used by the constructor and awaited by generateAndSaveWarpAccount. Failures derived from
// std::exception, in the query or in reading the specification, are logged and leave
// m_warpSpecification as it was.
QCoro::Task<void> VpnServerFormNotifier::loadWarpAccount() {
    const std::shared_ptr<Database> database = m_dependencies.database;
    const LifeToken::Watch alive = m_life.watch();
    std::optional<Vpn> stored;
    try {
        QCoro::Task<std::optional<Vpn>> query =
            firstResult(database->vpnDao().watchVpnByProtocol());
        stored = co_await std::move(query);
    } catch (const std::exception& error) {
        vpnServerFormNotifierLog().warning("The stored WARP server could not be read", error);
    }
    // `stored` lives in the coroutine's frame, but m_warpSpecification belongs to the notifier,
    // which may have gone during the await.
    if (alive.expired()) {
        co_return;
    }
    if (!stored) {
        co_return;
    }
    try {
        m_warpSpecification = stored->vpnSpecification();
    } catch (const std::exception& error) {
        vpnServerFormNotifierLog().warning("The stored WARP server's specification is unreadable",
                                           error);
    }
}

std::string VpnServerFormNotifier::installationPublicKey() {
    return m_keys.extractPublicKey();
}

QCoro::Task<void> VpnServerFormNotifier::generateAndSaveWarpAccount() {
    // The local shared_ptr keeps the mutex alive for the guard. It is declared first, so the guard
    // is destroyed, and unlocks, before the mutex can go.
    const std::shared_ptr<AsyncMutex> mutex = m_warpMutex;
    std::optional<AsyncMutex::Guard> guard = mutex->tryLock();
    if (!guard) {
        co_return;
    }
    const LifeToken::Watch alive = m_life.watch();
    const Dependencies dependencies = m_dependencies;
    // The stored account is read first, also when the load of the start has not ended yet.
    QCoro::Task<void> loading = loadWarpAccount();
    co_await std::move(loading);
    // The steps below need m_keys and the state. Nothing has been sent yet, so a closed form
    // simply ends the attempt.
    if (alive.expired()) {
        co_return;
    }
    if (m_warpSpecification) {
        // One account per installation: the stored one is shown instead of a second.
        if (std::holds_alternative<WarpFormState>(state())) {
            // Shown only if the warp form is still open; a protocol chosen during the wait is not
            // overwritten.
            replace(ServerFormSpecification::fromSpecification(VPNProtocol::warp,
                                                               *m_warpSpecification, std::nullopt));
        }
        co_return;
    }

    // The registration may outlive the notifier; the row is stored all the same.
    const std::string secretKey = m_keys.privateKey();
    // Everything taken from the state or the keys is copied before the registration is awaited,
    // since members may be gone afterwards.
    const VPNProtocol protocol = ServerForm::vpnProtocol(state());
    const std::optional<std::string> uuid = ServerForm::uuid(state());
    const bool isPublic = ServerForm::isPublic(state());
    WarpRepository repository(installationPublicKey(), dependencies.warpOptions());
    QCoro::Task<Warp::WarpAccount> registering = repository.generate();
    const Warp::WarpAccount account = co_await std::move(registering);
    // Throws for a reply without a peer or port, before anything is written.
    const SpecificationMap map = warpSpecification(account, secretKey, protocol);
    const VpnConfig config = VpnConfig::warp(map);
    // No location is looked up here, so the country is empty. `details` keeps the account as JSON
    // beside the shorter specification.
    const Vpn row{
        .ip = config.address(),
        .port = requirePort(config.port(), "the WARP peer's port"),
        .country = "",
        .config = config.vpnSpecificationString(),
        .createDate = DateTime::fromClock(dependencies.clock->now()),
        .url = formLink,
        .id = uuid,
        .owner = dependencies.clientId,
        .remark = config.remark(),
        .details = account.toJson().dump(),
        .protocol = VPNProtocol::warp,
        .isPublic = isPublic,
    };
    dependencies.database->vpnDao().upsert(row);
    if (alive.expired()) {
        co_return;
    }
    // Set after the upsert, so a failed write leaves no account kept. From here on, choosing warp
    // shows this account and a further call registers none.
    m_warpSpecification = map;
    replace(WarpFormState{.address = config.address(),
                          .port = config.port(),
                          .publicKey = map.value("publicKey"),
                          .secretKey = secretKey,
                          .mtu = "1280"});
}
