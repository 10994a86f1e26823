#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QString>

#include "base/async/life_token.h"
#include "base/provider/provider_container.h"
#include "base/state/subscription.h"
#include "core/app/config.h"
#include "feature/start_button/start_button_state.h"
#include "startup_services.h"

class DataFilesGatedChannel;
class DesktopAppManager;
class QWidget;
class TerminationSignals;

// Makes the root view from the root container; the window takes it over.
using RootViewBuilder = std::function<QCoro::Task<QWidget*>(ProviderContainer&)>;

// The start of the application, once per process: the window, the preference store, the
// platform services, the root container with the values only start-up can make, crash reports,
// the root logger, the data files and the native core; then the installation dates and the
// root view. Everything it makes lives as long as this object, which lives for the run; when it
// goes, it takes the window with the root view down first and then the root container.
class Startup final {
public:
    Startup(Config config, StartupServices services, RootViewBuilder builder);
    ~Startup();
    Q_DISABLE_COPY_MOVE(Startup)

    // The start-up body; each step ends before the next begins. An error ends it at its step.
    QCoro::Task<void> run();

    // After a failed run: the error's message and a way to quit in the window, when it exists.
    void showFailure(const QString& message);

    // Null until the step that makes it has run.
    ProviderContainer* container() const { return m_container.get(); }
    DesktopAppManager* desktopAppManager() const { return m_desktop.get(); }
    // The reporter, shared with the error handler of the guarded zone; null until made.
    std::shared_ptr<std::shared_ptr<CrashReporter>> crashReporterSlot() const {
        return m_crashReporter;
    }

private:
    void buildContainer(const QString& applicationSupportPath,
                        std::shared_ptr<SharedPreferences> preferences,
                        std::shared_ptr<LocalNotificationService> notifications,
                        std::shared_ptr<CloudMessagingRepository> messaging,
                        std::shared_ptr<AnalyticsRepository> analytics,
                        std::shared_ptr<AdvertisingRepository> advertising);
    void initLogger();
    void recordInstallationDates(SharedPreferences& preferences, const std::string& versionKey,
                                 std::int64_t startTime) const;
    QCoro::Task<void> resetSystemSettings();
    // The desktop's proxy that a run which was killed or crashed left pointing at its local proxy
    // is put back before the window shows (which waits for it at most the reset bound); the log
    // says so, and a failure is also told in the window.
    QCoro::Task<void> repairSystemProxy(std::shared_ptr<SharedPreferences> preferences);
    void endOnTerminationSignals();

    Config m_config;
    StartupServices m_services;
    RootViewBuilder m_builder;
    std::shared_ptr<std::shared_ptr<CrashReporter>> m_crashReporter =
        std::make_shared<std::shared_ptr<CrashReporter>>();
    // Made before the window, whose tray follows it, and handed to the container; it outlives
    // both.
    std::shared_ptr<StateController<StartButtonState>> m_startButtonState =
        std::make_shared<StateController<StartButtonState>>(StartButtonState{});
    std::shared_ptr<DesktopAppManager> m_desktop;
    std::unique_ptr<ProviderContainer> m_container;
    Subscription m_logSubscription;
    std::unique_ptr<TerminationSignals> m_terminationSignals;
    // What start-up did about a desktop proxy that an earlier run left set, for the run's log.
    std::optional<std::string> m_systemProxyRepair;
    bool m_systemProxyRepairFailed = false;
    // The container's channel, and whether the data files are in place for its core starts.
    std::shared_ptr<DataFilesGatedChannel> m_gatedChannel;
    bool m_dataFilesInPlace = false;
    LifeToken m_life;
};
