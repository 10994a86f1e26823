/*
 * Turns switch reports, problem reports and starts that left a server into snack bar texts. The
 * variable listener takes the reports and announce() takes the starts; each path first waits for
 * what it lacks, names or a diagnosis, and then builds its text inside show(), where the window's
 * texts are at hand. Across those waits a QPointer to m_context tells whether the announcer still
 * exists.
 */
#include "feature/connection/server_switch_announcer.h"

#include <QPointer>

#include "base/async/spawn_guarded.h"
#include "core/utils/vpn_name.h"
#include "l10n/app_localizations.h"

namespace {

// A server that nothing knows by now is named as removed, never by its id.
std::string announcedServerName(const AppLocalizations& texts,
                                const std::optional<std::string>& name) {
    return name ? *name : texts.removedServer().toStdString();
}

}  // namespace

ServerSwitchAnnouncer::ServerSwitchAnnouncer(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)) {
    // Without a source of variables only announce() leads to messages.
    if (m_dependencies.listenToVariables) {
        m_variables = m_dependencies.listenToVariables([this](const Variable& variable) {
            if (variable.name == VariableName::serverSwitch) {
                // A value that does not parse gives nothing and is passed over without a message.
                if (auto change = ServerSwitch::fromText(variable.value)) {
                    spawnGuarded(onSwitch(std::move(*change)));
                }
            } else if (variable.name == VariableName::serverProblem) {
                if (auto report = ServerProblemReport::fromText(variable.value)) {
                    spawnGuarded(onProblem(std::move(*report)));
                }
            }
        });
    }
}

QString ServerSwitchAnnouncer::failure(const AppLocalizations& texts, const std::string& name,
                                       ServerProblem problem) {
    const QString server = QString::fromStdString(name);
    switch (problem) {
        case ServerProblem::certificate:
            return texts.serverCertificateNotTrusted(server);
        case ServerProblem::credentials:
            return texts.serverCarriesNothing(server);
        // Silent leaves the switch for the common return below. With no default label, a compiler
        // can warn when a new problem is added and not handled here.
        case ServerProblem::silent:
            break;
    }
    return texts.serverDidNotAnswer(server);
}

QString ServerSwitchAnnouncer::message(const AppLocalizations& texts, const std::string& from,
                                       const std::optional<std::string>& to,
                                       ServerProblem problem) {
    const QString next =
        to ? texts.switchedToServer(QString::fromStdString(*to)) : texts.noOtherServerAnswered();
    return failure(texts, from, problem) + QLatin1Char(' ') + next;
}

void ServerSwitchAnnouncer::announce(const Vpn& from, const Vpn& to) {
    spawnGuarded(onStartLeft(from, to));
}

QCoro::Task<std::optional<std::string>> ServerSwitchAnnouncer::nameOf(std::string id) {
    const QPointer<QObject> alive = &m_context;
    auto finding = m_dependencies.findServer(id);
    std::optional<Vpn> found = co_await std::move(finding);
    // An update that gave the server a new row deleted the one the connection was started with.
    if (!found && alive && m_dependencies.serverUsed) {
        found = m_dependencies.serverUsed(id);
    }
    std::optional<std::string> name;
    if (found) {
        name = VpnName::of(*found);
    }
    co_return name;
}

QCoro::Task<void> ServerSwitchAnnouncer::onSwitch(ServerSwitch change) {
    const QPointer<QObject> alive = &m_context;
    auto naming = nameOf(change.from);
    const std::optional<std::string> from = co_await std::move(naming);
    if (!alive) {
        co_return;
    }
    std::optional<std::string> to;
    if (!change.foundNone()) {
        auto namingNext = nameOf(change.to);
        to = co_await std::move(namingNext);
        if (!alive) {
            co_return;
        }
    }
    // Kept apart from `to`, because an empty `to` has two meanings. If the change names server B
    // but B has no row left, foundOne is true and the text says a removed server is now used; only
    // foundNone() leads to "no other server answered".
    const bool foundOne = !change.foundNone();
    show([&](const AppLocalizations& texts) {
        const std::optional<std::string> next =
            foundOne ? std::optional(announcedServerName(texts, to)) : std::nullopt;
        return message(texts, announcedServerName(texts, from), next, change.problem);
    });
}

QCoro::Task<void> ServerSwitchAnnouncer::onProblem(ServerProblemReport report) {
    // Silent adds nothing to a loss, so no name is looked up and no message is shown.
    if (report.problem == ServerProblem::silent) {
        co_return;
    }
    const QPointer<QObject> alive = &m_context;
    auto naming = nameOf(report.vpnId);
    const std::optional<std::string> name = co_await std::move(naming);
    if (!alive) {
        co_return;
    }
    show([&](const AppLocalizations& texts) {
        return failure(texts, announcedServerName(texts, name), report.problem);
    });
}

QCoro::Task<void> ServerSwitchAnnouncer::onStartLeft(Vpn from, Vpn to) {
    const QPointer<QObject> alive = &m_context;
    // Stays silent when no diagnose function is given, which reads as "did not answer".
    ServerProblem problem = ServerProblem::silent;
    if (m_dependencies.diagnose) {
        auto diagnosing = m_dependencies.diagnose(from);
        problem = co_await std::move(diagnosing);
        if (!alive) {
            co_return;
        }
    }
    // Both rows came by value from announce(), so the names need no lookup and hold even if the
    // rows are deleted during the diagnosis.
    const std::string failed = VpnName::of(from);
    const std::string next = VpnName::of(to);
    show([&](const AppLocalizations& texts) { return message(texts, failed, next, problem); });
}

void ServerSwitchAnnouncer::show(const std::function<QString(const AppLocalizations&)>& text) {
    // With no messenger at this moment the message is dropped, not queued. The texts are read only
    // now, so a language changed during the wait is respected.
    if (Messenger* host = m_dependencies.messenger->current()) {
        host->showSnackBar(text(host->texts()));
    }
}
