/*
 * Walks through a list of steps and turns each tap into the actions that the step's spec lists.
 * The current step is the notifier's state, which listeners follow, while work on the window goes
 * out through the effects. A tap ends up in `run`, whose actions call back into `next`, `dismiss`
 * or `explain`. `m_explaining` changes what a tap does: it is set while the step's control, or a
 * server to pick, could not be found.
 */
#include "feature/tutorial/tutorial_sequence.h"

#include "base/logging/logger.h"

namespace {

Logger& tutorialSequenceLog() {
    static Logger& log = Logger::get("TutorialSequence");
    return log;
}

void call(const std::function<void()>& effect) {
    if (effect) {
        effect();
    }
}

}  // namespace

TutorialSequence::TutorialSequence(Effects effects)
    : StateNotifier(std::nullopt), m_effects(std::move(effects)) {}

void TutorialSequence::start(std::vector<ShowCaseStep> steps) {
    m_steps = std::move(steps);
    m_index = 0;
    m_explaining = false;
    if (m_steps.empty()) {
        setState(std::nullopt);
        return;
    }
    enter(m_steps.front());
}

void TutorialSequence::enter(ShowCaseStep step) {
    // Runs before the step is published, so that a listener looking for the control finds it
    // already brought into view.
    if (m_effects.showStep) {
        m_effects.showStep(step);
    }
    // Always heard: a start over the same step restarts its overlay.
    setStateAlways(step);
}

void TutorialSequence::next() {
    if (!isRunning()) {
        return;
    }
    ++m_index;
    m_explaining = false;
    // With five steps, `next` on the fifth raises the index from 4 to 5 and the sequence ends.
    if (m_index >= m_steps.size()) {
        dismiss();
        return;
    }
    enter(m_steps[m_index]);
}

void TutorialSequence::dismiss() {
    m_steps.clear();
    m_index = 0;
    m_explaining = false;
    setState(std::nullopt);
}

void TutorialSequence::tapTarget() {
    if (const auto step = state()) {
        run(showCaseStepSpec(*step).onTarget, m_explaining);
    }
}

void TutorialSequence::tapBarrier() {
    if (const auto step = state()) {
        const ShowCaseStepSpec& spec = showCaseStepSpec(*step);
        // Step one's barrier actions would mark both tutorials and end; while it explains itself,
        // a tap beside it moves on to step two instead.
        run(m_explaining ? spec.onTarget : spec.onBarrier, m_explaining);
    }
}

void TutorialSequence::explainMissingTarget() {
    explain(true);
}

void TutorialSequence::explain(bool controlMissing) {
    const auto step = state();
    // A repeated report neither logs nor publishes again, and the first reason stands.
    if (!step || m_explaining) {
        return;
    }
    tutorialSequenceLog().fine(std::string(controlMissing ? "No control" : "No server to pick") +
                               " for tutorial step " + showCaseStepSpec(*step).target +
                               "; the step says so");
    m_explaining = true;
    m_controlMissing = controlMissing;
    // The state still holds the same step, so it is published regardless, for listeners to pick up
    // the explanation.
    setStateAlways(step);
}

void TutorialSequence::targetAppeared() {
    const auto step = state();
    if (!step || !m_explaining || !m_controlMissing) {
        return;
    }
    m_explaining = false;
    setStateAlways(step);
}

// `withoutControl` comes by value: `next` clears `m_explaining` midway, yet the remaining actions
// are still treated as those of the tapped step. The list lives in the static table and outlasts a
// change of step.
void TutorialSequence::run(const std::vector<TutorialAction>& actions, bool withoutControl) {
    // An effect may move the sequence itself (a picked server closes its dialog); the actions
    // still belong to the step that was tapped.
    for (const TutorialAction action : actions) {
        const bool actsOnTheWindow = action == TutorialAction::selectServersTab ||
                                     action == TutorialAction::startManualSearch ||
                                     action == TutorialAction::pickFirstFastServer ||
                                     action == TutorialAction::pressStartButton;
        // An explained step four skips the pick, moves on to step five and still marks the first
        // tutorial as shown.
        if (withoutControl && actsOnTheWindow) {
            continue;
        }
        switch (action) {
            case TutorialAction::next:
                next();
                break;
            case TutorialAction::end:
                dismiss();
                break;
            case TutorialAction::selectServersTab:
                call(m_effects.selectServersTab);
                break;
            case TutorialAction::startManualSearch:
                call(m_effects.startManualSearch);
                break;
            case TutorialAction::pickFirstFastServer:
                // Also taken when the effect is not set. Returning here keeps `next` and the mark
                // from running, so step four stays current.
                if (!m_effects.pickFirstFastServer || !m_effects.pickFirstFastServer()) {
                    explain(false);
                    return;
                }
                break;
            case TutorialAction::pressStartButton:
                call(m_effects.pressStartButton);
                break;
            case TutorialAction::markBothShown:
                if (m_effects.markShown) {
                    m_effects.markShown(1);
                    m_effects.markShown(2);
                }
                break;
            case TutorialAction::markFirstShown:
                if (m_effects.markShown) {
                    m_effects.markShown(1);
                }
                break;
            case TutorialAction::markSecondShown:
                if (m_effects.markShown) {
                    m_effects.markShown(2);
                }
                break;
        }
    }
}
