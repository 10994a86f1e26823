#pragma once

#include <vector>

#include <QStringList>

class AppLocalizations;

// The six places the tutorial points at, in the order of the first tutorial (one to five); six
// alone is the second tutorial.
enum class ShowCaseStep { one, two, three, four, five, six };

// What a tap does, in the order a step lists them. `pickFirstFastServer` stops there and has the
// step explain itself when the dialog lists no server.
enum class TutorialAction {
    next,
    end,
    selectServersTab,
    startManualSearch,
    pickFirstFastServer,
    pressStartButton,
    markBothShown,
    markFirstShown,
    markSecondShown,
};

// The shape cut out of the dimmed window around the step's control.
enum class CutOut { circle, roundedRectangle };

struct ShowCaseStepSpec {
    ShowCaseStep step;
    // The object name of the control the step highlights.
    const char* target;
    CutOut cutOut;
    // The tooltip always below the control; otherwise on the side with more room.
    bool tooltipBelow;
    std::vector<TutorialAction> onTarget;
    std::vector<TutorialAction> onBarrier;
};

const ShowCaseStepSpec& showCaseStepSpec(ShowCaseStep step);

// The sentences of the step's tooltip in the given language, one per paragraph.
QStringList tutorialSentences(ShowCaseStep step, const AppLocalizations& texts);
