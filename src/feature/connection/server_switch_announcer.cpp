#include "feature/connection/server_switch_announcer.h"

#include <QPointer>

#include "base/async/spawn_guarded.h"
#include "core/utils/vpn_name.h"
#include "l10n/app_localizations.h"

ServerSwitchAnnouncer::ServerSwitchAnnouncer(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)) {
    if (m_dependencies.listenToVariables) {
        m_variables = m_dependencies.listenToVariables([this](const Variable& variable) {
            if (variable.name != VariableName::serverSwitch) {
                return;
            }
            if (auto change = ServerSwitch::fromText(variable.value)) {
                spawnGuarded(onSwitch(std::move(*change)));
            }
        });
    }
}

QString ServerSwitchAnnouncer::message(const AppLocalizations& texts, const std::string& from,
                                       const std::optional<std::string>& to) {
    const QString failed = texts.serverDidNotAnswer(QString::fromStdString(from));
    const QString next =
        to ? texts.switchedToServer(QString::fromStdString(*to)) : texts.noOtherServerAnswered();
    return failed + QLatin1Char(' ') + next;
}

void ServerSwitchAnnouncer::announce(const Vpn& from, const std::optional<Vpn>& to) {
    show(VpnName::of(from), to ? std::optional(VpnName::of(*to)) : std::nullopt);
}

QCoro::Task<void> ServerSwitchAnnouncer::onSwitch(ServerSwitch change) {
    const QPointer<QObject> alive = &m_context;
    const auto name = [this](std::string id) -> QCoro::Task<std::string> {
        auto finding = m_dependencies.findServer(id);
        const std::optional<Vpn> found = co_await std::move(finding);
        // A server deleted meanwhile is still named, by the only thing known of it.
        co_return found ? VpnName::of(*found) : id;
    };
    auto naming = name(change.from);
    const std::string from = co_await std::move(naming);
    if (!alive) {
        co_return;
    }
    std::optional<std::string> to;
    if (!change.foundNone()) {
        auto namingNext = name(change.to);
        to = co_await std::move(namingNext);
        if (!alive) {
            co_return;
        }
    }
    show(from, to);
}

void ServerSwitchAnnouncer::show(const std::string& from, const std::optional<std::string>& to) {
    if (Messenger* host = m_dependencies.messenger->current()) {
        host->showSnackBar(message(host->texts(), from, to));
    }
}
