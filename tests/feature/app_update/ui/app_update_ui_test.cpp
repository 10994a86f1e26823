#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

#include "../update_check_bed.h"
#include "feature/app_update/ui/app_update_dialog.h"
#include "feature/app_update/ui/app_update_host.h"
#include "feature/app_update/ui/app_update_screen.h"
#include "feature/app_update/ui/app_update_widget.h"
#include "feature/tutorial/tutorial_sequence.h"
#include "platform/fake/fake_url_opener.h"
#include "view/components/screen_app_bar.h"
#include "view/dialog/modal_barrier.h"
#include "view/view_test_window.h"
#include "view/widgets/text_label.h"

namespace {

// One run of the application's window with the update host over it, taking turns with
// `tutorial` when given.
struct HostRun {
    explicit HostRun(UpdateCheckBed& bed, std::shared_ptr<TutorialSequence> tutorial = nullptr)
        : window(makeThemedWindow()) {
        new AppUpdateHost(window.get(), bed.updater, opener, std::move(tutorial), &bed.clock);
        bed.check();
        processEvents();
    }
    AppUpdateDialog* dialog() const { return window->findChild<AppUpdateDialog*>(); }

    std::shared_ptr<FakeUrlOpener> opener = std::make_shared<FakeUrlOpener>();
    std::unique_ptr<QWidget> window;
};

// An update that is not required is offered once, with its notes; its close button keeps it away
// in the next run within the hour, and a run after the hour offers it again.
TEST(AppUpdateHostTest, TheCloseButtonKeepsTheDialogAwayForAnHour) {
    UpdateCheckBed bed;
    bed.serve(bed.first, updateFile(101, false));
    {
        HostRun run(bed);
        ASSERT_EQ(run.window->findChildren<AppUpdateDialog*>().size(), 1);
        const auto* content = run.dialog()->findChild<AppUpdateWidget*>();
        EXPECT_EQ(content->versionText(), QStringLiteral("New Version: 2.0.0"));
        EXPECT_EQ(content->notesText(), QStringLiteral("Faster start"));
        QTest::mouseClick(run.dialog()->closeButton(), Qt::LeftButton);
        processEvents();
        EXPECT_FALSE(run.dialog());
        EXPECT_EQ(bed.preferences->getLastAppUpdateDialogDate(), bed.clock.nowMilliseconds());
    }
    bed.clock.advance(std::chrono::seconds(3599));
    bed.makeRun();
    {
        HostRun run(bed);
        EXPECT_FALSE(run.dialog());
    }
    bed.clock.advance(std::chrono::seconds(2));
    bed.makeRun();
    {
        HostRun run(bed);
        EXPECT_TRUE(run.dialog());
    }
}

// While the tutorial runs, the update found waits; it is offered a moment after the tutorial has
// ended (so the click that ended it does not land on the dialog), and only once.
TEST(AppUpdateHostTest, TheDialogWaitsUntilTheTutorialHasEnded) {
    UpdateCheckBed bed;
    bed.serve(bed.first, updateFile(101, false));
    auto tutorial = std::make_shared<TutorialSequence>(TutorialSequence::Effects{});
    tutorial->start({ShowCaseStep::one, ShowCaseStep::two});
    HostRun run(bed, tutorial);
    ASSERT_TRUE(bed.updater->state().newUpdate);
    EXPECT_FALSE(run.dialog());
    tutorial->next();
    processEvents();
    EXPECT_FALSE(run.dialog());
    tutorial->next();
    processEvents();
    EXPECT_FALSE(run.dialog()) << "not at once after the tutorial";
    bed.clock.advance(AppUpdateHost::handOverPause);
    processEvents();
    ASSERT_TRUE(run.dialog());
    QTest::mouseClick(run.dialog()->closeButton(), Qt::LeftButton);
    processEvents();
    tutorial->start({ShowCaseStep::six});
    tutorial->dismiss();
    bed.clock.advance(AppUpdateHost::handOverPause);
    processEvents();
    EXPECT_FALSE(run.dialog()) << "once per run";
}

// A refused first address still brings the dialog, from the second address's file.
TEST(AppUpdateHostTest, ARefusedFirstAddressStillOffersTheDialog) {
    UpdateCheckBed bed;
    bed.first.close();
    bed.serve(bed.second, updateFile(101, false));
    HostRun run(bed);
    ASSERT_EQ(run.window->findChildren<AppUpdateDialog*>().size(), 1);
    EXPECT_EQ(run.dialog()->findChild<AppUpdateWidget*>()->versionText(),
              QStringLiteral("New Version: 2.0.0"));
}

// A click beside the dialog closes it without storing a date, and it does not come back in the
// same run, not even over a new view.
TEST(AppUpdateHostTest, AClickBesideTheDialogStoresNothing) {
    UpdateCheckBed bed;
    bed.serve(bed.first, updateFile(101, false));
    HostRun run(bed);
    ASSERT_TRUE(run.dialog());
    auto* barrier = ModalBarrier::of(run.dialog());
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(3, 3));
    processEvents();
    EXPECT_FALSE(run.dialog());
    EXPECT_FALSE(bed.preferences->getLastAppUpdateDialogDate());
    bed.check();
    processEvents();
    EXPECT_FALSE(run.dialog());
    // Nor over a view made again in the same run: a second host follows the same check.
    HostRun again(bed);
    EXPECT_FALSE(again.dialog());
}

// A required update opens no dialog; its page has no way back and both download buttons.
TEST(AppUpdateHostTest, ARequiredUpdateShowsOnlyThePage) {
    UpdateCheckBed bed;
    bed.serve(bed.first, updateFile(101, true));
    HostRun run(bed);
    EXPECT_FALSE(run.dialog());

    AppUpdateScreen page(bed.updater, run.opener);
    EXPECT_FALSE(runTask(page.mayPop()));
    EXPECT_FALSE(page.findChild<ScreenAppBar*>()->backButton()->isVisibleTo(&page));
    EXPECT_EQ(page.findChild<ScreenAppBar*>()->title(), QStringLiteral("skarnelio"));
    auto* content = page.findChild<AppUpdateWidget*>();
    QTest::mouseClick(content->storeButton(), Qt::LeftButton);
    QTest::mouseClick(content->directButton(), Qt::LeftButton);
    EXPECT_EQ(run.opener->opened(),
              (std::vector<QUrl>{QUrl(QStringLiteral("https://store.example/l")),
                                 QUrl(QStringLiteral("https://dl.example/l"))}));
}

// Release notes of 5 MB without a place to break reach the window cut, from the dialog's first
// drawing on. (How long the drawing takes, bench_app_update measures.)
TEST(AppUpdateHostTest, NotesOfMegabytesWithoutABreakShowCutAtOnce) {
    UpdateCheckBed bed;
    QByteArray file = updateFile(101, false);
    file.replace("Faster start", QByteArray(5'000'000, 'n'));
    bed.serve(bed.first, file);
    HostRun run(bed);
    ASSERT_TRUE(run.dialog());
    run.window->show();
    run.window->grab();
    const auto* content = run.dialog()->findChild<AppUpdateWidget*>();
    EXPECT_EQ(content->notesText().size(), 5'000'000);
    const auto* notes = content->findChild<TextLabel*>(QStringLiteral("notes"));
    ASSERT_TRUE(notes);
    EXPECT_LE(notes->shownText().size(), TextLabel::shownLimits.maxUnbrokenUnits + 1);
    EXPECT_TRUE(notes->shownText().endsWith(QChar(0x2026)));
}

// The download buttons open only web addresses; an empty one does nothing.
TEST(AppUpdateWidgetTest, ButtonsOpenOnlyWebAddresses) {
    for (const auto& [link, opened] :
         std::vector<std::pair<std::string, bool>>{{"https://dl.example/a", true},
                                                   {"http://dl.example/a", true},
                                                   {"", false},
                                                   {"javascript:alert(1)", false},
                                                   {"file:///etc/passwd", false},
                                                   {"mailto:someone@example.org", false}}) {
        FakeUrlOpener opener;
        AppUpdateWidget widget(AppUpdaterState{.newUpdate = true, .directLink = link}, opener);
        QTest::mouseClick(widget.directButton(), Qt::LeftButton);
        QTest::mouseClick(widget.storeButton(), Qt::LeftButton);
        EXPECT_EQ(opener.opened().size(), opened ? 1u : 0u) << link;
    }
}

}  // namespace
