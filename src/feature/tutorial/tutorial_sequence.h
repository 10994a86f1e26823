#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "base/state/state_notifier.h"
#include "feature/tutorial/show_case_step.h"

// The running tutorial without its widgets: the step shown (none while no tutorial runs) and what
// a tap on the step's control or on the dimmed area beside it does. Only one sequence runs at a
// time; a new start replaces it. The progress is not kept: only the "shown" marks persist, through
// `markShown`.
class TutorialSequence final : public StateNotifier<std::optional<ShowCaseStep>> {
public:
    struct Effects {
        std::function<void()> selectServersTab;
        std::function<void()> startManualSearch;
        // Picks the first server of the fast-servers dialog; false when it lists none.
        std::function<bool()> pickFirstFastServer;
        std::function<void()> pressStartButton;
        // 1 for the first tutorial, 2 for the second.
        std::function<void(int tutorial)> markShown;
        // A step has become the current one: brings its control into view where it lies on a
        // part of the window that is not shown.
        std::function<void(ShowCaseStep step)> showStep;
    };

    explicit TutorialSequence(Effects effects);

    void start(std::vector<ShowCaseStep> steps);
    // To the following step; past the last one the sequence ends.
    void next();
    void dismiss();
    bool isRunning() const { return state().has_value(); }

    // While the step explains that its control is missing, both taps go on: the step's target
    // actions run without those that act on the window, so its marks are still set.
    void tapTarget();
    void tapBarrier();
    // The step's control is nowhere to be seen (or the fast-servers dialog lists no server): the
    // step stays and says so, instead of the tutorial passing it over or ending without a word.
    void explainMissingTarget();
    bool explainsMissingTarget() const { return m_explaining; }
    // The control of a step explained as missing has come into view: the step points at it after
    // all. A step explained because the fast-servers dialog lists no server stays explained.
    void targetAppeared();

    // Filled in later by whoever holds the controls (the overlay over the home screen).
    Effects& effects() { return m_effects; }

private:
    void enter(ShowCaseStep step);
    void run(const std::vector<TutorialAction>& actions, bool withoutControl);
    void explain(bool controlMissing);

    Effects m_effects;
    std::vector<ShowCaseStep> m_steps;
    std::size_t m_index = 0;
    bool m_explaining = false;
    // Whether the explained step's control was missing, rather than a server to pick.
    bool m_controlMissing = false;
};
