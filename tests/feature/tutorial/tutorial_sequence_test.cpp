#include "feature/tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>
#include <QDir>

#include "core/repository/preference_keys.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_repository.h"
#include "feature/home/home_tab_notifier.h"
#include "feature/home/show_case_repository.h"
#include "platform/fake/fake_data_protection.h"
#include "support/test_clock.h"

namespace {

using namespace std::chrono_literals;
using Step = ShowCaseStep;

int beds = 0;

// The tutorial of one run over preferences in the test's folder, with every tap that reaches
// beyond the tutorial recorded.
struct TutorialBed {
    explicit TutorialBed(bool fastServerListed = true) {
        repository = std::make_unique<ShowCaseRepository>(ShowCaseRepository::Dependencies{
            .preferences = preferences,
            .tabs = tabs,
            .clock = &clock,
            .startManualSearch = [this] { ++searches; },
        });
        auto& effects = repository->sequence().effects();
        effects.pickFirstFastServer = [this, fastServerListed] {
            ++picks;
            return fastServerListed;
        };
        effects.pressStartButton = [this] { ++presses; };
    }
    TutorialSequence& sequence() { return repository->sequence(); }
    std::optional<Step> step() const { return repository->sequence().state(); }
    bool shown(int tutorial) const { return preferences->isShowcaseTutorialShown(tutorial); }
    // The first tutorial started and taken through its targets up to `step`.
    void startAt(Step step) {
        repository->startEvent();
        while (this->step() != step) {
            sequence().tapTarget();
        }
    }
    void installedAgo(std::chrono::seconds age) {
        store->setInt(PreferenceKeys::installationDate,
                      clock.nowMilliseconds() - std::chrono::milliseconds(age).count());
    }
    void searchedAgo(std::chrono::seconds age) {
        preferences->setLastDownloadSpeedTesterDate(clock.nowMilliseconds() -
                                                    std::chrono::milliseconds(age).count());
    }

    TestClock clock;
    // A file of its own: a case is a fresh installation.
    std::shared_ptr<SharedPreferences> store =
        SharedPreferences::open(QDir::home().filePath(QStringLiteral("prefs-%1.json").arg(++beds)));
    std::shared_ptr<SharedPreferencesRepository> preferences =
        std::make_shared<SharedPreferencesRepository>(store,
                                                      std::make_shared<FakeDataProtection>());
    std::shared_ptr<HomeTabNotifier> tabs = std::make_shared<HomeTabNotifier>();
    std::unique_ptr<ShowCaseRepository> repository;
    int searches = 0;
    int picks = 0;
    int presses = 0;
};

// The targets of the first three steps lead on: the servers tab, then the search; a tap on the
// dimmed area in any of them ends the tutorial and marks both tutorials shown.
TEST(TutorialSequenceTest, TheBarrierInTheFirstThreeStepsMarksBothShown) {
    const struct {
        Step step;
        bool serversSelected;
        int searches;
    } cases[] = {{Step::one, false, 0}, {Step::two, true, 0}, {Step::three, true, 1}};
    for (const auto& c : cases) {
        TutorialBed bed;
        bed.startAt(c.step);
        EXPECT_EQ(bed.tabs->state() == HomeTab::servers, c.serversSelected);
        EXPECT_EQ(bed.searches, c.searches);
        EXPECT_FALSE(bed.shown(1));
        bed.sequence().tapBarrier();
        EXPECT_EQ(bed.step(), std::nullopt);
        EXPECT_TRUE(bed.shown(1));
        EXPECT_TRUE(bed.shown(2));
        EXPECT_EQ(bed.picks + bed.presses, 0);
    }
}

// Picking the first fast server through step four marks the first tutorial shown and goes on to
// the start button, on the Home tab; an empty dialog ends the tutorial with nothing marked; the
// dimmed area ends it and marks the first shown.
TEST(TutorialSequenceTest, StepFourOnItsTargetMarksTheFirstShownAndGoesOnToFive) {
    TutorialBed bed;
    bed.startAt(Step::three);
    // The fast-servers dialog moves the tutorial on as it opens.
    bed.repository->nextStep();
    ASSERT_EQ(bed.step(), Step::four);
    ASSERT_EQ(bed.tabs->state(), HomeTab::servers);
    bed.sequence().tapTarget();
    EXPECT_EQ(bed.picks, 1);
    EXPECT_EQ(bed.step(), Step::five);
    EXPECT_EQ(bed.tabs->state(), HomeTab::main) << "the start button's tab";
    EXPECT_TRUE(bed.shown(1));
    EXPECT_FALSE(bed.shown(2));

    // A dialog without a server to pick: the step says so, and a tap then goes on as the pick
    // would have.
    TutorialBed empty(false);
    empty.startAt(Step::four);
    empty.sequence().tapTarget();
    EXPECT_EQ(empty.picks, 1);
    EXPECT_EQ(empty.step(), Step::four);
    EXPECT_TRUE(empty.sequence().explainsMissingTarget());
    EXPECT_FALSE(empty.shown(1));
    empty.sequence().tapBarrier();
    EXPECT_EQ(empty.picks, 1);
    EXPECT_EQ(empty.step(), Step::five);
    EXPECT_FALSE(empty.sequence().explainsMissingTarget());
    EXPECT_EQ(empty.tabs->state(), HomeTab::main) << "no pick left the servers tab";
    EXPECT_TRUE(empty.shown(1));

    TutorialBed beside;
    beside.startAt(Step::four);
    beside.sequence().tapBarrier();
    EXPECT_EQ(beside.step(), std::nullopt);
    EXPECT_TRUE(beside.shown(1));
    EXPECT_FALSE(beside.shown(2));
    EXPECT_EQ(beside.picks, 0);
}

// The start button's step presses it and ends; beside it, the tutorial simply ends. The second
// tutorial's one step ends either way.
TEST(TutorialSequenceTest, TheLastStepsEndTheirSequence) {
    for (const bool onTarget : {true, false}) {
        TutorialBed bed;
        bed.startAt(Step::five);
        onTarget ? bed.sequence().tapTarget() : bed.sequence().tapBarrier();
        EXPECT_EQ(bed.step(), std::nullopt);
        EXPECT_EQ(bed.presses, onTarget ? 1 : 0);

        bed.repository->startSecondEvent();
        EXPECT_EQ(bed.step(), Step::six);
        onTarget ? bed.sequence().tapTarget() : bed.sequence().tapBarrier();
        EXPECT_EQ(bed.step(), std::nullopt);
    }
}

// A step whose control is missing says so instead of passing silently; a tap anywhere then goes
// on without acting on the window, and past the last step the sequence ends. A new start replaces
// a running sequence, and a tap with nothing running does nothing.
TEST(TutorialSequenceTest, MissingControlsAreExplainedThenPassedOver) {
    TutorialBed bed;
    bed.repository->startEvent();
    bed.sequence().explainMissingTarget();
    EXPECT_EQ(bed.step(), Step::one);
    EXPECT_TRUE(bed.sequence().explainsMissingTarget());
    bed.sequence().tapTarget();
    EXPECT_EQ(bed.step(), Step::two);
    EXPECT_FALSE(bed.sequence().explainsMissingTarget());
    EXPECT_EQ(bed.tabs->state(), HomeTab::main) << "an explained step does not act";
    bed.sequence().explainMissingTarget();
    bed.sequence().tapBarrier();
    EXPECT_EQ(bed.step(), Step::three) << "beside it too, the tutorial goes on";
    EXPECT_EQ(bed.searches, 0);
    EXPECT_FALSE(bed.shown(2));
    bed.repository->startSecondEvent();
    EXPECT_EQ(bed.step(), Step::six);
    EXPECT_FALSE(bed.sequence().explainsMissingTarget());
    bed.sequence().explainMissingTarget();
    bed.sequence().tapTarget();
    EXPECT_EQ(bed.step(), std::nullopt);
    bed.sequence().tapTarget();
    bed.sequence().tapBarrier();
    bed.sequence().explainMissingTarget();
    EXPECT_EQ(bed.step(), std::nullopt);
    EXPECT_FALSE(bed.shown(1));
}

// A control that comes into view after its step was explained takes the step back, and a tap on
// it acts again; a step explained because the fast-servers dialog lists no server stays so.
TEST(TutorialSequenceTest, AControlThatComesLateEndsItsExplanation) {
    TutorialBed bed;
    bed.repository->startEvent();
    bed.sequence().explainMissingTarget();
    bed.sequence().targetAppeared();
    EXPECT_EQ(bed.step(), Step::one);
    EXPECT_FALSE(bed.sequence().explainsMissingTarget());
    bed.sequence().tapTarget();
    EXPECT_EQ(bed.step(), Step::two);
    EXPECT_EQ(bed.tabs->state(), HomeTab::servers) << "the step acted";

    TutorialBed empty(false);
    empty.startAt(Step::four);
    empty.sequence().tapTarget();
    ASSERT_TRUE(empty.sequence().explainsMissingTarget());
    empty.sequence().targetAppeared();
    EXPECT_TRUE(empty.sequence().explainsMissingTarget());
    EXPECT_EQ(empty.picks, 1);
}

// The drawer's entry starts the first tutorial whatever was shown before, and the view then
// schedules no start of its own.
TEST(TutorialSequenceTest, TheDrawerEntryStartsEvenWhenBothWereShown) {
    TutorialBed bed;
    bed.installedAgo(2h);
    bed.preferences->setShowcaseTutorialShown(1);
    bed.preferences->setShowcaseTutorialShown(2);
    bed.repository->replay();
    EXPECT_EQ(bed.step(), Step::one);
    EXPECT_FALSE(bed.shown(1));
    EXPECT_FALSE(bed.shown(2));
    EXPECT_TRUE(bed.repository->isFirstTutorialStarted());
    EXPECT_FALSE(bed.repository->isFirstTutorialDue());
}

// The view starts the first tutorial by itself only when the installation is more than 30
// minutes old, the tutorial was not shown and it has not started in this run.
TEST(TutorialSequenceTest, TheFirstTutorialIsDueAfterHalfAnHour) {
    const struct {
        const char* what;
        std::optional<std::chrono::seconds> installedAgo;
        bool shown;
        bool started;
        bool due;
    } cases[] = {
        {"installed 1,801 s ago", 1801s, false, false, true},
        {"installed 1,800 s ago", 1800s, false, false, false},
        {"installed 1,799 s ago", 1799s, false, false, false},
        {"no installation date", std::nullopt, false, false, false},
        {"shown before", 1801s, true, false, false},
        {"started in this run", 1801s, false, true, false},
    };
    for (const auto& c : cases) {
        TutorialBed bed;
        if (c.installedAgo) {
            bed.installedAgo(*c.installedAgo);
        }
        if (c.shown) {
            bed.preferences->setShowcaseTutorialShown(1);
        }
        if (c.started) {
            bed.repository->markFirstTutorialStarted();
        }
        EXPECT_EQ(bed.repository->isFirstTutorialDue(), c.due) << c.what;
    }
}

// The second tutorial starts when the servers tab comes into view, once, after the first was
// shown and within an hour of the last best-server search, and never over a running tutorial. It
// counts as shown once its step is answered, not when it starts.
TEST(TutorialSequenceTest, TheSecondTutorialRunsOnceOnTheServersTabWithinAnHour) {
    const struct {
        const char* what;
        bool firstShown;
        bool secondShown;
        std::optional<std::chrono::seconds> searchedAgo;
        bool starts;
    } cases[] = {
        {"searched 3,599 s ago", true, false, 3599s, true},
        {"searched 3,600 s ago", true, false, 3600s, false},
        {"never searched", true, false, std::nullopt, false},
        {"first not shown", false, false, 60s, false},
        {"second shown", true, true, 60s, false},
    };
    for (const auto& c : cases) {
        TutorialBed bed;
        if (c.firstShown) {
            bed.preferences->setShowcaseTutorialShown(1);
        }
        if (c.secondShown) {
            bed.preferences->setShowcaseTutorialShown(2);
        }
        if (c.searchedAgo) {
            bed.searchedAgo(*c.searchedAgo);
        }
        bed.tabs->select(HomeTab::profile);
        EXPECT_EQ(bed.step(), std::nullopt) << c.what;
        bed.tabs->select(HomeTab::servers);
        EXPECT_EQ(bed.step() == Step::six, c.starts) << c.what;
        EXPECT_EQ(bed.shown(2), c.secondShown) << c.what;
        if (!c.starts) {
            continue;
        }
        bed.sequence().tapTarget();
        EXPECT_TRUE(bed.shown(2)) << c.what;
        bed.tabs->select(HomeTab::main);
        bed.tabs->select(HomeTab::servers);
        EXPECT_EQ(bed.step(), std::nullopt) << c.what << ": only once";
    }

    TutorialBed running;
    running.preferences->setShowcaseTutorialShown(1);
    running.searchedAgo(60s);
    running.repository->startEvent();
    running.sequence().tapTarget();
    EXPECT_EQ(running.step(), Step::two);
    EXPECT_FALSE(running.shown(2)) << "kept for a later chance";
    running.sequence().tapBarrier();
    running.tabs->select(HomeTab::main);
    running.preferences->clearShowcaseTutorialShown(2);
    running.tabs->select(HomeTab::servers);
    EXPECT_EQ(running.step(), Step::six);

    // Left unanswered (the window closed over it), it is offered again at the next chance.
    TutorialBed unanswered;
    unanswered.preferences->setShowcaseTutorialShown(1);
    unanswered.searchedAgo(60s);
    unanswered.tabs->select(HomeTab::servers);
    ASSERT_EQ(unanswered.step(), Step::six);
    unanswered.sequence().dismiss();
    EXPECT_FALSE(unanswered.shown(2));
    unanswered.tabs->select(HomeTab::main);
    unanswered.tabs->select(HomeTab::servers);
    EXPECT_EQ(unanswered.step(), Step::six);
    unanswered.sequence().tapBarrier();
    EXPECT_TRUE(unanswered.shown(2));
}

}  // namespace
