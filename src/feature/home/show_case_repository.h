#pragma once

#include <functional>
#include <memory>

#include <QtGlobal>

#include "base/provider/provider.h"
#include "base/state/subscription.h"
#include "feature/tutorial/tutorial_sequence.h"

class Clock;
class HomeTabNotifier;
class SharedPreferencesRepository;

// The first-run tutorial over the home screen (steps one to five) and the second one (step six,
// over the top servers), with the rules of when each starts by itself. The controls the steps
// point at are found by the object names of the step table; the overlay that shows them fills in
// the taps that need those controls (`sequence().effects()`).
class ShowCaseRepository final {
public:
    struct Dependencies {
        std::shared_ptr<SharedPreferencesRepository> preferences;
        std::shared_ptr<HomeTabNotifier> tabs;
        Clock* clock = nullptr;
        // The best-server search started by hand; absent in a run without the tester.
        std::function<void()> startManualSearch;
    };

    explicit ShowCaseRepository(Dependencies dependencies);
    Q_DISABLE_COPY_MOVE(ShowCaseRepository)

    void startEvent();
    void startSecondEvent();
    void nextStep();
    void dismiss();

    // The drawer's entry: both tutorials count as not shown, and the first starts at once.
    void replay();
    // Whether the application view should start the first tutorial by itself: the installation is
    // more than 30 minutes old, the tutorial was not shown and it has not started in this run.
    bool isFirstTutorialDue() const;
    // Whether the first tutorial has been started in this run, or its start scheduled: the
    // application view starts it at most once per run, and the drawer's replay entry marks it too.
    bool isFirstTutorialStarted() const { return m_firstTutorialStarted; }
    void markFirstTutorialStarted() { m_firstTutorialStarted = true; }
    // Starts the second tutorial when it is due: the first was shown, the second was not, the last
    // best-server search is less than an hour old, the servers tab is selected and no tutorial is
    // running. Its step marks it shown when the user answers it, so it runs once, and again at a
    // later start when the step never came into view. True when it started.
    bool offerSecondEvent();

    TutorialSequence& sequence() { return m_sequence; }
    const TutorialSequence& sequence() const { return m_sequence; }

private:
    Dependencies m_dependencies;
    TutorialSequence m_sequence;
    Subscription m_tabChanges;
    bool m_firstTutorialStarted = false;
};

// Built from the root container: the preferences, the home tab, the wall clock and, where the run
// has one, the best-server search.
extern const Provider<ShowCaseRepository> showCaseRepositoryProvider;
