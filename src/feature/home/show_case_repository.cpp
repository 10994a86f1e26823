#include "feature/home/show_case_repository.h"

#include "base/async/clock.h"
#include "base/async/spawn_guarded.h"
#include "base/provider/provider_container.h"
#include "base/provider/read_if_provided.h"
#include "core/app/vpn_connection_status_notifier.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/repository/shared_preferences_repository.h"
#include "feature/home/home_tab_notifier.h"
#include "feature/speed_tester/speed_tester_notifier.h"
#include "feature/speed_tester/speed_tester_providers.h"

namespace {

constexpr std::int64_t settledMilliseconds = 1'800'000;
constexpr std::int64_t searchFreshMilliseconds = 3'600'000;

const std::vector<ShowCaseStep> firstTutorial{ShowCaseStep::one, ShowCaseStep::two,
                                              ShowCaseStep::three, ShowCaseStep::four,
                                              ShowCaseStep::five};

}  // namespace

ShowCaseRepository::ShowCaseRepository(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)),
      m_sequence(TutorialSequence::Effects{
          .selectServersTab = [this] { m_dependencies.tabs->select(HomeTab::servers); },
          .startManualSearch = m_dependencies.startManualSearch,
          .pickFirstFastServer = nullptr,
          .pressStartButton = nullptr,
          .markShown =
              [this](int tutorial) {
                  m_dependencies.preferences->setShowcaseTutorialShown(tutorial);
              },
          // The start button lies on the Home tab, and the steps before it leave the servers tab
          // shown (or, when a step was passed over, whatever tab the user chose).
          .showStep =
              [this](ShowCaseStep step) {
                  if (step == ShowCaseStep::five) {
                      m_dependencies.tabs->select(HomeTab::main);
                  }
              },
      }) {
    // The servers tab coming into view is when the second tutorial may start.
    m_tabChanges = m_dependencies.tabs->listen([this](HomeTab) { offerSecondEvent(); });
}

void ShowCaseRepository::startEvent() {
    m_sequence.start(firstTutorial);
}

void ShowCaseRepository::startSecondEvent() {
    m_sequence.start({ShowCaseStep::six});
}

void ShowCaseRepository::nextStep() {
    m_sequence.next();
}

void ShowCaseRepository::dismiss() {
    m_sequence.dismiss();
}

void ShowCaseRepository::replay() {
    m_dependencies.preferences->clearShowcaseTutorialShown(1);
    m_dependencies.preferences->clearShowcaseTutorialShown(2);
    m_firstTutorialStarted = true;
    startEvent();
}

bool ShowCaseRepository::isFirstTutorialDue() const {
    const auto& preferences = *m_dependencies.preferences;
    const auto installed = preferences.getInstallationDate();
    return !m_firstTutorialStarted && installed &&
           m_dependencies.clock->nowMilliseconds() > *installed + settledMilliseconds &&
           !preferences.isShowcaseTutorialShown(1);
}

bool ShowCaseRepository::offerSecondEvent() {
    auto& preferences = *m_dependencies.preferences;
    const auto lastSearch = preferences.getLastDownloadSpeedTesterDate();
    const bool due =
        !preferences.isShowcaseTutorialShown(2) && preferences.isShowcaseTutorialShown(1) &&
        lastSearch &&
        *lastSearch + searchFreshMilliseconds > m_dependencies.clock->nowMilliseconds() &&
        m_dependencies.tabs->state() == HomeTab::servers;
    // A running tutorial is not cut short; the second one waits for the next chance. Its step
    // marks it shown when answered, so it runs once.
    if (!due || m_sequence.isRunning()) {
        return false;
    }
    startSecondEvent();
    return true;
}

const Provider<ShowCaseRepository> showCaseRepositoryProvider{
    "showCaseRepositoryProvider", [](ProviderContainer& container) {
        return std::make_shared<ShowCaseRepository>(ShowCaseRepository::Dependencies{
            .preferences = container.read(sharedPreferencesRepositoryProvider),
            .tabs = container.read(homeTabProvider),
            .clock = &Clock::system(),
            // Looked up at the tap: the tester brings the core's socket with it.
            .startManualSearch =
                [&container] {
                    const auto tester = readIfProvided(container, speedTesterNotifierProvider);
                    if (!tester) {
                        return;
                    }
                    const bool connected =
                        container.read(vpnConnectionStatusProvider)->state().isConnected;
                    spawnGuarded(tester->findBestServers(true, connected));
                },
        });
    }};
