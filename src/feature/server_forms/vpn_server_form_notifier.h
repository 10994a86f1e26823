#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

#include "base/async/async_mutex.h"
#include "base/async/clock.h"
#include "base/async/life_token.h"
#include "base/state/state_notifier.h"
#include "core/model/specification_map.h"
#include "core/model/warp_account.h"
#include "core/repository/database.h"
#include "core/repository/http_repository.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/repository/warp_repository.h"
#include "core/utils/dns_resolver.h"
#include "core/utils/secret_key_generator.h"
#include "feature/server_forms/vpn_server_form_state.h"

// Holds the state of the manual server form: fills it from a protocol choice or a stored server's
// specification, takes the edits of the views, and saves it as one server row. It also keeps the
// installation's WireGuard key (made once and stored as a protected secret) and registers WARP
// accounts with it.
//
// The state is never logged: it holds passwords and keys.
class VpnServerFormNotifier final : public StateNotifier<VpnServerFormState> {
public:
    struct Dependencies {
        std::shared_ptr<Database> database;
        std::shared_ptr<HttpRepository> httpRepository;
        // The installation's client id: the owner of every server the form writes.
        std::string clientId;
        std::shared_ptr<SharedPreferencesRepository> preferences;
        std::shared_ptr<DnsResolver> resolver;
        // Where and how a WARP registration is sent; asked at each registration.
        std::function<WarpRepository::Options()> warpOptions;
        const Clock* clock = &Clock::system();
    };

    // What setState fills the form from; see setState.
    struct Fill {
        std::optional<std::string> id;  // of the stored server being edited
        std::optional<VPNProtocol> protocol;
        std::optional<SpecificationMap> vpnSpecification;
    };

    // Starts in the none state, reads the stored private key (makes and stores one when there is
    // none, or when the stored one is unreadable) and starts reading the stored WARP server.
    explicit VpnServerFormNotifier(Dependencies dependencies);
    ~VpnServerFormNotifier() override;
    Q_DISABLE_COPY_MOVE(VpnServerFormNotifier)

    // Fills the form: with neither a protocol nor a map nothing happens; with a map alone its
    // "protocol" names the protocol (ArgumentError, the state untouched, when it names none).
    // The state becomes the protocol's blank variant, then, with a map (for warp: the given one or
    // the stored WARP server's), the variant read from it with uuid = id. none gives the none
    // state; skarnelio changes nothing.
    void setState(Fill fill);
    void updateState(VpnServerFormState state);
    // none: false.
    void setPublic(std::optional<bool> value);

    // Whether something was entered (a field, the share box) since the form was last filled,
    // blanked or saved, in a form that Save stores (neither none nor warp).
    bool hasUnsavedEntries() const;

    // What a save did.
    enum class Saved { nothing, added, updated };

    // Saves the form as one server row and resets the state to none; the none and warp states
    // store nothing. A form with fields that cannot connect (ServerFormCheck) is refused with
    // ServerFormRefused before any look-up. The address is resolved, its location looked up (a
    // failed look-up leaves country and city empty), and the row written; an edited server keeps
    // its link and subscription and is `updated`. Every failure propagates with nothing stored and
    // the state kept; a second server with the same address, port and protocol is the
    // unique-constraint DatabaseError.
    QCoro::Task<Saved> submit();

    // Reads the newest stored WARP server's specification, kept for the warp state; without one
    // the kept specification stays as it is.
    QCoro::Task<void> loadWarpAccount();
    // Registers a WARP device with the installation's public key and stores it as a server, then
    // shows it in the warp state. While one registration runs, another call does nothing. Waits
    // for the stored account first, and registers none when one is stored (the warp state then
    // shows it). A failed request stores nothing and throws WarpRegistrationError with its
    // reason; a reply without a peer or port throws FormatError, with nothing stored or kept.
    QCoro::Task<void> generateAndSaveWarpAccount();

    // The public key of the installation's WireGuard key.
    std::string installationPublicKey();

private:
    void replace(VpnServerFormState state);

    Dependencies m_dependencies;
    SecretKeyGenerator m_keys;
    std::optional<SpecificationMap> m_warpSpecification;
    // The state as last filled, blanked or saved: what leaving the form loses nothing against.
    VpnServerFormState m_filled = NoneFormState{};
    // Shared with a running registration, which may outlive the notifier.
    std::shared_ptr<AsyncMutex> m_warpMutex = std::make_shared<AsyncMutex>();
    LifeToken m_life;
};
