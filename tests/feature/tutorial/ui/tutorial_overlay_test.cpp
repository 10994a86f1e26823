#include "feature/tutorial/ui/tutorial_overlay.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>

#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "tutorial_window_bed.h"
#include "view/dialog/dialog_panel.h"
#include "view/dialog/modal_barrier.h"

namespace {

using namespace std::chrono_literals;

QPoint cutOutCentre(const TutorialOverlay& overlay) {
    return overlay.mapToParent(overlay.cutOut().center());
}

// Step one cuts the servers item of the bottom bar out of the dimmed window, with its two
// sentences beside it, and follows the item when the window changes size.
TEST(TutorialOverlayTest, StepOneCutsOutTheServersItemAndFollowsIt) {
    TutorialWindowBed bed;
    bed.tutorial->startEvent();
    processEvents();
    QPushButton* item = bed.home->barItem(1);
    ASSERT_TRUE(bed.overlay->isVisible());
    EXPECT_EQ(bed.overlay->target(), item);
    EXPECT_EQ(bed.overlay->geometry(), bed.window->rect());
    EXPECT_TRUE(bed.overlay->cutOut().contains(bed.centreOf(item)));
    EXPECT_FALSE(bed.overlay->tooltipBox().intersects(bed.overlay->cutOut()));
    EXPECT_TRUE(bed.window->rect().contains(bed.overlay->tooltipBox()));
    const auto& texts = InterfaceLanguage::texts();
    EXPECT_EQ(bed.overlay->tooltipTexts(), (QStringList{texts.tutorialFirstStepSentence1(),
                                                        texts.tutorialFirstStepSentence2()}));

    bed.window->resize(1100, 760);
    bed.home->setGeometry(bed.window->rect());
    processEvents();
    bed.overlay->followTarget();
    EXPECT_EQ(bed.overlay->geometry(), bed.window->rect());
    EXPECT_TRUE(bed.overlay->cutOut().contains(bed.centreOf(item)));
}

// At step one a click on the item opens the servers tab and moves on; a click beside it ends the
// tutorial and marks both tutorials shown, and the window is usable again.
TEST(TutorialOverlayTest, ClickOnTargetVersusBarrierAtStepOne) {
    for (const bool onTarget : {true, false}) {
        TutorialWindowBed bed;
        bed.tutorial->startEvent();
        processEvents();
        ASSERT_TRUE(bed.overlay->isVisible());
        const QPoint beside(bed.window->width() / 2, 20);
        bed.click(onTarget ? cutOutCentre(*bed.overlay) : beside);
        if (onTarget) {
            EXPECT_EQ(bed.tabs->state(), HomeTab::servers);
            EXPECT_EQ(bed.step(), ShowCaseStep::two);
            EXPECT_FALSE(bed.shown(1));
        } else {
            EXPECT_EQ(bed.tabs->state(), HomeTab::main);
            EXPECT_EQ(bed.step(), std::nullopt);
            EXPECT_FALSE(bed.overlay->isVisible());
            EXPECT_TRUE(bed.shown(1));
            EXPECT_TRUE(bed.shown(2));
            bed.click(bed.centreOf(bed.home->barItem(2)));
            EXPECT_EQ(bed.tabs->state(), HomeTab::profile) << "the window takes clicks again";
        }
    }
}

// A step whose control is not there lets the window be used while it waits; after the grace time
// the step says so in the middle of the dimmed window, a click anywhere goes on, and the next
// step shows as soon as its control appears.
TEST(TutorialOverlayTest, AMissingControlIsWaitedForThenExplained) {
    TutorialWindowBed bed;
    bed.tutorial->sequence().start({ShowCaseStep::two, ShowCaseStep::three});
    processEvents();
    EXPECT_FALSE(bed.overlay->isVisible());
    bed.clock.advance(TutorialOverlay::targetGrace - 100ms);
    bed.overlay->followTarget();
    EXPECT_EQ(bed.step(), ShowCaseStep::two);
    bed.click(bed.centreOf(bed.home->barItem(2)));
    EXPECT_EQ(bed.tabs->state(), HomeTab::profile);
    bed.clock.advance(100ms);
    processEvents();
    EXPECT_EQ(bed.step(), ShowCaseStep::two);
    ASSERT_TRUE(bed.overlay->isVisible());
    EXPECT_EQ(bed.overlay->tooltipTexts().last(),
              QStringLiteral("This step cannot be shown now: what it points to is not on the "
                             "screen (for example, no servers have been found yet). Click "
                             "anywhere to go on."));
    EXPECT_EQ(bed.overlay->tooltipBox().center(), bed.overlay->rect().center());
    bed.click(bed.centreOf(bed.home->barItem(0)));
    EXPECT_EQ(bed.step(), ShowCaseStep::three);
    EXPECT_EQ(bed.tabs->state(), HomeTab::profile) << "the click went to the tutorial";
    EXPECT_EQ(bed.searches, 0) << "an explained step does not act";

    bed.home->showTester({.started = true, .progress = 40});
    processEvents();
    bed.overlay->followTarget();
    ASSERT_TRUE(bed.overlay->isVisible());
    EXPECT_EQ(bed.overlay->target()->objectName(), QStringLiteral("testStripProgress"));
    EXPECT_TRUE(bed.overlay->cutOut().contains(bed.centreOf(bed.overlay->target()) -
                                               QPoint(bed.overlay->target()->width() / 2 - 20, 0)));
}

// Without public servers step two's control is missing: the step explains itself within 0.3 s of
// the click on step one, and so does step three after the click on step two's explanation. Until
// a step shows, while the overlay waits hidden and while it is shown but not drawn yet, a click is
// the window's: "+" opens the add screen and the tutorial stays where it was.
TEST(TutorialOverlayTest, AStepWithoutItsControlShowsAtOnceAndAClickBeforeIsTheWindows) {
    TutorialWindowBed bed;
    bed.tutorial->startEvent();
    processEvents();
    ASSERT_TRUE(bed.overlay->isVisible());
    bed.click(cutOutCentre(*bed.overlay));
    ASSERT_EQ(bed.step(), ShowCaseStep::two);
    EXPECT_FALSE(bed.overlay->isVisible()) << "waiting for the search button";
    bed.click(bed.centreOf(bed.home->addButton()));
    EXPECT_EQ(bed.adds, 1);
    EXPECT_EQ(bed.step(), ShowCaseStep::two);
    EXPECT_FALSE(bed.tutorial->sequence().explainsMissingTarget());

    bed.clock.advance(300ms);
    processEvents();
    ASSERT_TRUE(bed.overlay->isVisible());
    EXPECT_TRUE(bed.tutorial->sequence().explainsMissingTarget());
    const QString unavailable = InterfaceLanguage::texts().tutorialStepUnavailable();
    EXPECT_EQ(bed.overlay->tooltipTexts().last(), unavailable);
    const QPoint middle = bed.overlay->mapToParent(bed.overlay->rect().center());
    const QColor dimmed = windowPicture(bed.window.get()).pixelColor(5, 5);
    bed.click(middle);
    ASSERT_EQ(bed.step(), ShowCaseStep::three);
    EXPECT_NE(windowPicture(bed.window.get()).pixelColor(5, 5), dimmed) << "nothing shown";

    // Shown at the end of the grace, the step takes clicks once it has been drawn.
    bed.clock.advance(300ms);
    ASSERT_TRUE(bed.overlay->isVisible());
    EXPECT_EQ(bed.overlay->tooltipTexts().last(), unavailable);
    QTest::mouseClick(bed.window->windowHandle(), Qt::LeftButton, {},
                      bed.centreOf(bed.home->addButton()));
    EXPECT_EQ(bed.adds, 2) << "a click before the step was drawn";
    EXPECT_EQ(bed.step(), ShowCaseStep::three);
    processEvents();
    EXPECT_EQ(windowPicture(bed.window.get()).pixelColor(5, 5), dimmed);
    bed.click(bed.centreOf(bed.home->addButton()));
    EXPECT_EQ(bed.adds, 2);
    EXPECT_EQ(bed.step(), ShowCaseStep::four);
}

// A step explained because its control was missing points at the control once it comes into
// view: the progress strip of a search that started late.
TEST(TutorialOverlayTest, AnExplainedStepPointsAtItsControlOnceItComes) {
    TutorialWindowBed bed;
    bed.tutorial->sequence().start({ShowCaseStep::three});
    processEvents();
    bed.clock.advance(TutorialOverlay::targetGrace);
    processEvents();
    ASSERT_TRUE(bed.tutorial->sequence().explainsMissingTarget());
    bed.home->showTester({.started = true, .progress = 40});
    processEvents();
    bed.overlay->followTarget();
    EXPECT_FALSE(bed.tutorial->sequence().explainsMissingTarget());
    ASSERT_NE(bed.overlay->target(), nullptr);
    EXPECT_EQ(bed.overlay->target()->objectName(), QStringLiteral("testStripProgress"));
    EXPECT_EQ(bed.overlay->tooltipTexts(),
              QStringList{InterfaceLanguage::texts().tutorialThirdStepSentence1()});
    bed.click(cutOutCentre(*bed.overlay));
    EXPECT_EQ(bed.step(), std::nullopt) << "its target action";
    EXPECT_FALSE(bed.shown(1));
}

// Without public servers the servers tab has no top section, so neither the search button nor
// what a search shows: the tutorial still reaches its end, each step shown on its control or
// explained, and never ends without a word. The start button is there all along, on the Home tab,
// which its step brings back.
TEST(TutorialOverlayTest, WithoutPublicServersEveryStepIsShownOrExplained) {
    TutorialWindowBed bed;
    const QString unavailable = lookupAppLocalizations("en")->tutorialStepUnavailable();
    std::vector<std::pair<ShowCaseStep, bool>> seen;  // the step and whether it was explained
    bed.tutorial->startEvent();
    processEvents();
    for (int turn = 0; turn < 20 && bed.step(); ++turn) {
        const ShowCaseStep step = *bed.step();
        for (int wait = 0; wait < 10 && !bed.overlay->isVisible(); ++wait) {
            bed.clock.advance(TutorialOverlay::targetGrace / 2);
            bed.overlay->followTarget();
        }
        ASSERT_TRUE(bed.overlay->isVisible()) << static_cast<int>(step);
        processEvents();
        const bool explained = bed.overlay->tooltipTexts().last() == unavailable;
        seen.emplace_back(step, explained);
        bed.click(explained ? bed.overlay->mapToParent(bed.overlay->rect().center())
                            : cutOutCentre(*bed.overlay));
        processEvents();
    }
    EXPECT_EQ(bed.step(), std::nullopt);
    EXPECT_EQ(seen, (std::vector<std::pair<ShowCaseStep, bool>>{{ShowCaseStep::one, false},
                                                                {ShowCaseStep::two, true},
                                                                {ShowCaseStep::three, true},
                                                                {ShowCaseStep::four, true},
                                                                {ShowCaseStep::five, false}}));
    EXPECT_EQ(bed.tabs->state(), HomeTab::main);
    EXPECT_EQ(bed.presses, 1) << "step five's click pressed the start button";
    EXPECT_EQ(bed.searches, 0);
    EXPECT_TRUE(bed.shown(1));
}

// A dialog over the window (the update offer, say) keeps the tutorial back without the step
// counting as missing: a click on the dialog closes the dialog alone, and the step then shows
// with nothing marked. For a moment the step takes no click, so the second click of a double
// click on the dialog's close button does not end it; after that its dimmed area works again.
TEST(TutorialOverlayTest, ADialogOverTheWindowHoldsTheStepBackAndItsClicksStayItsOwn) {
    TutorialWindowBed bed;
    auto* dialog = new DialogPanel;
    dialog->setTitle(new QLabel(QStringLiteral("New Version: 2.0.0")));
    QPushButton* close = dialog->addAction(QStringLiteral("Close"));
    QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->finish(true); });
    new ModalBarrier(bed.window.get(), dialog);
    processEvents();
    bed.tutorial->startEvent();
    processEvents();
    for (int frame = 0; frame < 4; ++frame) {
        bed.clock.advance(TutorialOverlay::targetGrace);
        bed.overlay->followTarget();
        EXPECT_FALSE(bed.overlay->isVisible()) << "over the dialog";
    }
    EXPECT_FALSE(bed.tutorial->sequence().explainsMissingTarget());

    bed.click(bed.centreOf(close));
    EXPECT_EQ(bed.window->findChild<DialogPanel*>(), nullptr) << "the click closed the dialog";
    bed.overlay->followTarget();
    ASSERT_TRUE(bed.overlay->isVisible());
    EXPECT_EQ(bed.step(), ShowCaseStep::one);
    EXPECT_EQ(bed.overlay->target(), bed.home->barItem(1));
    EXPECT_FALSE(bed.shown(1) || bed.shown(2));

    const QPoint beside(bed.window->width() / 2, 20);
    bed.click(beside);
    EXPECT_EQ(bed.step(), ShowCaseStep::one) << "a click on the way out of the dialog";
    EXPECT_FALSE(bed.shown(1) || bed.shown(2));
    bed.clock.advance(TutorialOverlay::handOverPause);
    bed.click(beside);
    EXPECT_EQ(bed.step(), std::nullopt);
    EXPECT_TRUE(bed.shown(1) && bed.shown(2));
}

// A dialog of the application that opens over a shown step hides it until the dialog closes; the
// fast-servers dialog, which step four points at, does not.
TEST(TutorialOverlayTest, ADialogThatOpensOverAStepHidesItButStepFoursOwnDoesNot) {
    TutorialWindowBed bed;
    bed.tutorial->startEvent();
    processEvents();
    ASSERT_TRUE(bed.overlay->isVisible());
    auto* other = new DialogPanel;
    other->setTitle(new QLabel(QStringLiteral("Are you sure?")));
    auto* barrier = new ModalBarrier(bed.window.get(), other);
    bed.overlay->followTarget();
    EXPECT_FALSE(bed.overlay->isVisible());
    barrier->dismiss();
    processEvents();
    bed.overlay->followTarget();
    EXPECT_TRUE(bed.overlay->isVisible());
    EXPECT_EQ(bed.step(), ShowCaseStep::one);

    auto* fast = new DialogPanel;
    fast->setObjectName(QStringLiteral("fastServersDialog"));
    fast->setTitle(new QLabel(QStringLiteral("The Best VPN Servers")));
    new ModalBarrier(bed.window.get(), fast);
    bed.tutorial->sequence().start({ShowCaseStep::four});
    processEvents();
    ASSERT_TRUE(bed.overlay->isVisible());
    EXPECT_EQ(bed.overlay->target(), fast);
    EXPECT_EQ(bed.window->children().last(), bed.overlay) << "above the dialog it points at";
}

// Step four picks the first row of the fast-servers dialog; step five presses the start button.
TEST(TutorialOverlayTest, TheLastStepsTapTheirControls) {
    TutorialWindowBed bed;
    auto* dialog = new QWidget(bed.window.get());
    dialog->setObjectName(QStringLiteral("fastServersDialog"));
    dialog->setGeometry(200, 150, 400, 300);
    auto* row = new QPushButton(QStringLiteral("Germany"), dialog);
    row->setObjectName(QStringLiteral("fastServerRow"));
    int picked = 0;
    QObject::connect(row, &QPushButton::clicked, [&] {
        ++picked;
        dialog->hide();
    });
    dialog->show();
    bed.tutorial->sequence().start({ShowCaseStep::four, ShowCaseStep::five});
    processEvents();
    ASSERT_EQ(bed.overlay->target(), dialog);
    EXPECT_GE(bed.overlay->tooltipBox().top(), bed.overlay->cutOut().bottom()) << "below";
    bed.click(cutOutCentre(*bed.overlay) + QPoint(150, 0));
    EXPECT_EQ(picked, 1);
    EXPECT_TRUE(bed.shown(1));
    EXPECT_EQ(bed.step(), ShowCaseStep::five);
    processEvents();
    ASSERT_EQ(bed.overlay->target(), bed.home->mainTab()->startButton());
    bed.click(cutOutCentre(*bed.overlay));
    EXPECT_EQ(bed.presses, 1);
    EXPECT_EQ(bed.step(), std::nullopt);
}

// In Urdu the window reads from the right: the cut-out follows the mirrored bar and the sentences
// are Urdu; a change of language while the step shows changes them in place.
TEST(TutorialOverlayTest, FollowsTheLanguageAndItsDirection) {
    TutorialWindowBed bed;
    InterfaceLanguage::set("ur");
    processEvents();
    bed.tutorial->startEvent();
    processEvents();
    const QPushButton* item = bed.home->barItem(1);
    EXPECT_EQ(bed.overlay->layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(bed.overlay->cutOut().contains(bed.centreOf(item)));
    EXPECT_EQ(bed.overlay->tooltipTexts().first(),
              lookupAppLocalizations("ur")->tutorialFirstStepSentence1());
    // Back to English while the step shows.
    InterfaceLanguage::set("en");
    processEvents();
    EXPECT_EQ(bed.overlay->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(bed.overlay->tooltipTexts().first(),
              lookupAppLocalizations("en")->tutorialFirstStepSentence1());
    EXPECT_TRUE(bed.overlay->cutOut().contains(bed.centreOf(item)));
}

}  // namespace
