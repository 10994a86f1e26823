/*
 * Keeps the shown server, the stored id and the core's reports in step. Each source that sets the
 * server takes a new number from m_latestChoice; those that must first read the row carry their
 * number across the wait and drop the result when a later number exists. setVpn and forget have
 * their state at hand and set it at once, which also makes readings under way obsolete.
 */
#include "feature/connection/current_vpn_notifier.h"

#include <algorithm>
#include <utility>

#include <QPointer>

#include "base/async/spawn_guarded.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database/live_query_first_result.h"
#include "core/utils/validator.h"

namespace {

std::string lowerCase(std::string text) {
    // The unsigned char matters: std::tolower is undefined for negative values, which a plain char
    // can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

CurrentVpnNotifier::CurrentVpnNotifier(Dependencies dependencies)
    : StateNotifier(CurrentVpnState{}), m_dependencies(std::move(dependencies)) {
    spawnGuarded(init());
}

CurrentVpnNotifier::~CurrentVpnNotifier() = default;

QCoro::Task<void> CurrentVpnNotifier::init() {
    const std::string referenceId = m_dependencies.preferences->getCurrentVpnId().value_or("");
    // Taken before any report is handled, so that a report wins over the restored row. With 1
    // taken here and 2 by an id from shared.dat, showRow finds 2 and drops the restored row.
    const std::uint64_t ownLoad = ++m_latestChoice;
    if (m_dependencies.listenToVariables) {
        m_variables = m_dependencies.listenToVariables([this](const Variable& variable) {
            if (variable.name == VariableName::currentVPNId) {
                spawnGuarded(updateCurrentVpn(variable.value));
            }
        });
    }
    // Taken only when the file has been read by now; a later notifier finds it read.
    if (m_dependencies.sharedStorage && m_dependencies.sharedStorage->state().hasValue()) {
        const auto store = m_dependencies.sharedStorage->state().value();
        spawnGuarded(updateCurrentVpn(store->currentVPNId().value_or("")));
        // Cleared once taken; left in the file, the id would override a choice made since at the
        // next start.
        spawnGuarded(store->set(FileKVStore::currentVpnIdKey, ""));
    }
    auto showing = showRow(referenceId, ownLoad);
    co_await std::move(showing);
}

QCoro::Task<void> CurrentVpnNotifier::updateCurrentVpn(std::string newId) {
    // Compared with the choice of now, not the one of the notifier's build: a switch back to the
    // server chosen before the run must make it current again.
    if (newId.empty() || newId == m_dependencies.preferences->getCurrentVpnId().value_or("")) {
        co_return;
    }
    const std::uint64_t choice = ++m_latestChoice;
    // Stored before the row is read, so the same id reported again meanwhile returns at the check
    // above.
    m_dependencies.preferences->setCurrentVpnId(newId);
    auto showing = showRow(std::move(newId), choice);
    co_await std::move(showing);
}

QCoro::Task<void> CurrentVpnNotifier::showRow(std::string id, std::uint64_t choice) {
    // m_context dies with the notifier, so this tells after the wait whether members may still be
    // touched. It must be tested before m_latestChoice, itself a member.
    const QPointer<QObject> alive = &m_context;
    const auto database = m_dependencies.database;
    auto reading = firstResult(database->vpnDao().watchVpn(id));
    std::optional<Vpn> row = co_await std::move(reading);
    if (!alive || choice != m_latestChoice) {
        co_return;
    }
    CurrentVpnState next = state();
    next.vpn = std::move(row);
    setState(std::move(next));
}

void CurrentVpnNotifier::setVpn(Vpn vpn, std::optional<VpnStatus> vpnStatus,
                                std::optional<DateTime> selectedDateTime) {
    ++m_latestChoice;
    setState(CurrentVpnState{
        .vpn = vpn, .vpnStatus = std::move(vpnStatus), .selectedDateTime = selectedDateTime});
    m_dependencies.preferences->setCurrentVpnId(vpn.id.value_or(""));
    spawnGuarded(findCountry(std::move(vpn)));
}

void CurrentVpnNotifier::forget() {
    ++m_latestChoice;
    setState(CurrentVpnState{});
    m_dependencies.preferences->setCurrentVpnId("");
}

QCoro::Task<void> CurrentVpnNotifier::findCountry(Vpn vpn) {
    if (!vpn.country.empty()) {
        co_return;
    }
    const QPointer<QObject> alive = &m_context;
    std::string address = vpn.ip;
    if (!Validator::isIPAddress(address)) {
        auto resolving = m_dependencies.lookUpAddress(address);
        const std::optional<std::string> resolved = co_await std::move(resolving);
        if (!alive) {
            co_return;
        }
        // A host name that does not resolve is sent to the location service as it is.
        address = resolved.value_or(address);
    }
    auto locating = m_dependencies.lookUpLocation(address);
    const IpInfo location = co_await std::move(locating);
    if (!alive || location.countryName == "error") {
        co_return;
    }
    const Vpn located =
        vpn.copyWith({.country = lowerCase(location.countryCode), .city = location.city});
    // Stored even when another server is current by now; only showing it depends on that.
    m_dependencies.database->vpnDao().upsert(located);
    // The user may have chosen another server while the service answered.
    if (state().vpn && state().vpn->id == located.id) {
        CurrentVpnState next = state();
        next.vpn = located;
        setState(std::move(next));
    }
}
