/*
 * Holds the tutorial's script as data: for each step, the control to highlight, the shape cut out
 * around it, and the actions that a tap on the control or beside it runs. TutorialSequence runs
 * these action lists, and the overlay takes its target names, shapes and sentences from here. The
 * table is built on first use and does not change afterwards.
 */
#include "feature/tutorial/show_case_step.h"

#include <array>

#include "l10n/app_localizations.h"

namespace {

using A = TutorialAction;

// Rows stand in the order of the enumerators, since the lookup goes by position. The order inside
// a list matters too: step four picks its server first, because a failed pick ends the run before
// `next` and the mark.
const std::array<ShowCaseStepSpec, 6>& table() {
    static const std::array<ShowCaseStepSpec, 6> steps{{
        {ShowCaseStep::one,
         "homeBarServers",
         CutOut::circle,
         false,
         {A::selectServersTab, A::next},
         {A::markBothShown, A::end}},
        {ShowCaseStep::two,
         "requestFastVpnButton",
         CutOut::circle,
         false,
         {A::next, A::startManualSearch},
         {A::markBothShown, A::end}},
        {ShowCaseStep::three,
         "testStripProgress",
         CutOut::circle,
         false,
         {A::next},
         {A::markBothShown, A::end}},
        {ShowCaseStep::four,
         "fastServersDialog",
         CutOut::roundedRectangle,
         true,
         {A::pickFirstFastServer, A::next, A::markFirstShown},
         {A::end, A::markFirstShown}},
        {ShowCaseStep::five,
         "startButton",
         CutOut::circle,
         true,
         {A::pressStartButton, A::end},
         {A::next}},
        // Marked when its step is answered rather than when it starts: a step that never came
        // into view (the window closed while a dialog covered it) is offered again.
        {ShowCaseStep::six,
         "topServersList",
         CutOut::roundedRectangle,
         false,
         {A::markSecondShown, A::next},
         {A::markSecondShown, A::next}},
    }};
    return steps;
}

}  // namespace

const ShowCaseStepSpec& showCaseStepSpec(ShowCaseStep step) {
    // ShowCaseStep::four has the value 3 and reads the fourth row, so a new step needs a row at
    // its own position.
    return table()[static_cast<std::size_t>(step)];
}

QStringList tutorialSentences(ShowCaseStep step, const AppLocalizations& t) {
    switch (step) {
        case ShowCaseStep::one:
            return {t.tutorialFirstStepSentence1(), t.tutorialFirstStepSentence2()};
        case ShowCaseStep::two:
            return {t.tutorialSecondStepSentence1(), t.tutorialSecondStepSentence2()};
        case ShowCaseStep::three:
            return {t.tutorialThirdStepSentence1()};
        case ShowCaseStep::four:
            return {t.tutorialFourStepSentence1(), t.tutorialFourStepSentence2(),
                    t.tutorialFourStepSentence3()};
        case ShowCaseStep::five:
            return {t.tutorialFiveStepSentence1()};
        case ShowCaseStep::six:
            return {t.tutorialSixStepSentence1(), t.tutorialSixStepSentence2()};
    }
    // Reached only by a value outside the enumerators.
    return {};
}
