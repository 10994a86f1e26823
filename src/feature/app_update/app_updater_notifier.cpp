/*
 * Runs the update check as one coroutine: fetch the update file, compare builds, pick the entry
 * for this system, publish the state, then call back. The paths that end early leave the state as
 * it was and never call back. The time the dialog was last closed lives both in the state, which
 * isShownDialog reads, and in the preferences, which carry it into later runs; a successful check
 * loads it and isSeen writes both.
 */
#include "feature/app_update/app_updater_notifier.h"

#include <charconv>
#include <optional>

#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "base/provider/provider_container.h"
#include "core/repository/http_repository.h"
#include "core/repository/http_repository_providers.h"
#include "core/repository/shared_preferences_providers.h"
#include "feature/settings/locale_notifier.h"

namespace {

// The whole text must be a number: from_chars skips no leading space and stops at the first
// foreign character, so "120" gives 120, while "120-beta", "1.2" and an empty text throw. A value
// too large for 64 bits throws as well.
std::int64_t runningBuild(const std::string& buildNumber) {
    std::int64_t value = 0;
    const char* end = buildNumber.data() + buildNumber.size();
    const auto [rest, error] = std::from_chars(buildNumber.data(), end, value);
    if (buildNumber.empty() || error != std::errc() || rest != end) {
        throw FormatError("the running build number is not an integer");
    }
    return value;
}

// With language "fr" and notes only for "en", the second round returns the English text. An entry
// that exists but is empty is returned as it is; nullopt means that neither code has one.
std::optional<std::string> notesIn(const UpdateApp& update, const std::string& language) {
    for (const auto& code : {language, std::string("en")}) {
        if (const auto notes = update.description.find(code); notes != update.description.end()) {
            return notes->second;
        }
    }
    return std::nullopt;
}

}  // namespace

AppUpdaterNotifier::AppUpdaterNotifier(Services services, Options options)
    : StateNotifier<AppUpdaterState>(AppUpdaterState{}),
      m_services(std::move(services)),
      m_options(std::move(options)),
      m_logger(Logger::get("AppUpdater")) {}

QCoro::Task<void> AppUpdaterNotifier::isUpdateVersionAvailable(
    std::function<void(bool force)> onAvailable) {
    // Taken before the first suspension, because the notifier can be destroyed while a request is
    // awaited.
    const LifeToken::Watch alive = m_life.watch();
    std::optional<UpdateApp> update;
    // The copy lives in the coroutine's frame, so `address` stays valid during the wait even if
    // m_options goes with the notifier.
    const std::vector<std::string> addresses = m_options.addresses;
    for (const std::string& address : addresses) {
        std::optional<std::string> failure;
        try {
            QCoro::Task<UpdateApp> request = m_services.http->getUpdateJson(address);
            update = co_await request;
        } catch (const HttpError& error) {
            failure = error.what();
        }
        // Comes before any further use of a member, after a reply as well as after an HTTP
        // failure; the handler above therefore only stores the text, and logging waits until here.
        if (alive.expired()) {
            co_return;
        }
        if (update) {
            break;
        }
        // A network failure, which no crash report is for.
        m_logger.warning("update file at " + address + " failed: " + *failure);
    }
    if (!update) {
        co_return;
    }
    // Equal builds count as up to date: with 120 running, a file with 120 ends here and one with
    // 121 goes on.
    if (runningBuild(m_services.package.buildNumber) >= update->buildVersion) {
        co_return;
    }
    const AppDownloadUrl* entry = nullptr;
    // The first entry with a matching key wins if there are several.
    for (const auto& url : update->urls) {
        if (url.os == m_options.osKey) {
            entry = &url;
            break;
        }
    }
    if (!entry) {
        throw FormatError("the update file has no entry for \"" + m_options.osKey + "\"");
    }
    // Asked only after the reply, so a language change during the download counts.
    const std::string language = m_services.language ? m_services.language() : std::string("en");
    // Set before onAvailable runs, so the callback can already read the links and notes. The
    // stored closing time comes in with it, which lets a pause begun in an earlier run still hold.
    setState(AppUpdaterState{
        .newUpdate = true,
        .forceUpdate = update->required,
        .storeLink = entry->store,
        .directLink = entry->direct,
        .version = update->version,
        .description = notesIn(*update, language),
        .lastSeenDialog = m_services.preferences->getLastAppUpdateDialogDate(),
    });
    onAvailable(update->required);
}

void AppUpdaterNotifier::isSeen() {
    // One reading of the clock serves both places, so the state and the preferences agree.
    const std::int64_t now = m_services.clock->nowMilliseconds();
    AppUpdaterState next = state();
    next.lastSeenDialog = now;
    setState(std::move(next));
    m_services.preferences->setLastAppUpdateDialogDate(now);
}

bool AppUpdaterNotifier::isShownDialog() const {
    // Closed at 1,000,000 ms, the dialog stays away up to and including 4,600,000 and may show
    // from 4,600,001.
    return state().isShownDialog(m_services.clock->nowMilliseconds());
}

const Provider<AppUpdaterNotifier> appUpdaterNotifierProvider{
    "appUpdaterNotifierProvider", [](ProviderContainer& container) {
        // The language function keeps a reference to the container, which must therefore outlive
        // any check of this notifier.
        return std::make_shared<AppUpdaterNotifier>(
            AppUpdaterNotifier::Services{
                .http = container.read(httpRepositoryProvider),
                .preferences = container.read(sharedPreferencesRepositoryProvider),
                .package = *container.read(packageInfoProvider),
                .language = [&container] { return container.read(localeProvider)->state(); },
            },
            *container.read(appUpdaterOptionsProvider));
    }};
