/*
 * Parses a link, checks its scheme and hands it on by host: the config branch pushes the
 * add-server page with the decoded url, the login branch updates the account and the tab before it
 * goes home. Navigator and messenger are looked up anew for each link, and either can be null, so
 * their uses are guarded.
 */
#include "feature/deeplink/deep_link_handler.h"

#include <optional>

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "base/provider/provider_container.h"
#include "core/navigation/navigation_keys.h"
#include "core/utils/share_link/link_uri.h"
#include "feature/auth/auth_notifier.h"
#include "feature/home/home_tab_notifier.h"
#include "l10n/app_localizations.h"

namespace {

const Logger& deepLinkHandlerLog() {
    return Logger::get("DeepLinkHandler");
}

// The decoded "url" parameter; none when it is missing or does not decode.
std::optional<QString> urlParameter(const LinkUri& uri) {
    // The first parameter named "url" decides. When it does not decode, a later one of the same
    // name is not tried.
    for (const auto& [name, raw] : uri.queryParameters()) {
        if (name != "url") {
            continue;
        }
        try {
            // For example "a%2Bb+c" becomes "a+b+c": the escape is decoded and the bare plus is
            // kept.
            return QString::fromStdString(LinkUri::decodeQueryValue(raw, /*plusAsSpace=*/false));
        } catch (const FormatError&) {
            deepLinkHandlerLog().warning("the url of a config link does not decode");
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

DeepLinkHandler::DeepLinkHandler(ProviderContainer& container) : m_container(container) {}

QCoro::Task<void> DeepLinkHandler::handle(const QString& link) {
    const auto uri = LinkUri::tryParse(link.toStdString());
    if (!uri ||
        QString::fromStdString(uri->scheme).compare(QLatin1String("skn"), Qt::CaseInsensitive) !=
            0) {
        co_return;
    }
    const QString host = QString::fromStdString(uri->host).toLower();
    if (host == QLatin1String("config")) {
        handleConfig(QString::fromStdString(uri->path), urlParameter(*uri));
    } else if (host == QLatin1String("login")) {
        handleLogin();
    }
    co_return;
}

void DeepLinkHandler::handleConfig(const QString& path, const std::optional<QString>& url) {
    // The path starts with a slash, so field 0 is empty and field 1 is the first segment: "/add"
    // and "/add/x" both give "add", and an empty path gives an empty segment, which is accepted as
    // well.
    const QString segment = path.section(QLatin1Char('/'), 1, 1);
    if (!segment.isEmpty() && segment != QLatin1String("add")) {
        return;
    }
    auto* messenger = m_container.read(scaffoldMessengerKeyProvider)->current();
    // A url that did not decode arrives here as none, so it gets the same message as a missing
    // one.
    if (!url || url->isEmpty()) {
        if (messenger) {
            messenger->showSnackBar(messenger->texts().missingConfigUrl());
        }
        return;
    }
    if (auto* navigator = m_container.read(navigatorKeyProvider)->current()) {
        spawnGuarded(navigator->push(QStringLiteral("/add-server"), *url));
    } else {
        deepLinkHandlerLog().warning("a config link came while no view can show it");
    }
    if (messenger) {
        messenger->showSnackBar(messenger->texts().configReadyToAdd());
    }
}

void DeepLinkHandler::handleLogin() {
    auto auth = m_container.read(authNotifierProvider);
    // In other states the link changes nothing in the account and just navigates.
    if (auth->state().status == AuthStatus::needsEmailConfirmation) {
        auth->confirmEmailDone();
    }
    // The tab is chosen before the navigation, so the home page comes up with the profile tab
    // selected.
    m_container.read(homeTabProvider)->select(HomeTab::profile);
    if (auto* navigator = m_container.read(navigatorKeyProvider)->current()) {
        navigator->go(QStringLiteral("/"));
    }
}
