#include "feature/info/ui/about_screen.h"

#include <set>
#include <string>

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

#include "feature/info/color_sweep.h"
#include "feature/info/typewriter_loop.h"
#include "feature/info/ui/color_sweep_title.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "platform/fake/fake_url_opener.h"
#include "support/event_loop.h"
#include "support/test_clock.h"
#include "view/components/link_button.h"
#include "view/components/qr_code_view.h"
#include "view/components/screen_app_bar.h"
#include "view/view_test_window.h"
#include "view/widgets/text_label.h"

namespace {

using namespace std::chrono_literals;
using Frame = TypewriterLoop::Frame;

// Two texts of 3 and 2 characters at 10 ms a character with a 100 ms pause: each is typed, stands
// for the pause, and the loop comes round again, also when the clock jumps by many rounds.
TEST(TypewriterLoopTest, TypesEachTextThenPausesAndComesRound) {
    const Clock::TimePoint start{std::chrono::seconds(1000)};
    TypewriterLoop loop({3, 2}, start, 10ms, 100ms);
    const struct {
        std::chrono::milliseconds at;
        Frame frame;
    } frames[] = {
        {0ms, {0, 0}},
        {9ms, {0, 0}},
        {10ms, {0, 1}},
        {29ms, {0, 2}},
        {30ms, {0, 3}},
        {129ms, {0, 3}},
        {130ms, {1, 0}},
        {150ms, {1, 2}},
        {249ms, {1, 2}},
        {250ms, {0, 0}},
        {260ms, {0, 1}},
        // 1000 rounds of 250 ms later.
        {250'260ms, {0, 1}},
    };
    for (const auto& [at, frame] : frames) {
        EXPECT_EQ(loop.at(start + at), frame) << at.count();
    }
}

// A tap shows the text in full at once, and its pause starts then.
TEST(TypewriterLoopTest, ShowingInFullStartsThePause) {
    const Clock::TimePoint start{std::chrono::seconds(1000)};
    TypewriterLoop loop({50, 2}, start, 10ms, 100ms);
    loop.showInFull(start + 20ms);
    EXPECT_EQ(loop.at(start + 20ms), (Frame{0, 50}));
    // A tap during the pause changes nothing.
    loop.showInFull(start + 60ms);
    EXPECT_EQ(loop.at(start + 119ms), (Frame{0, 50}));
    EXPECT_EQ(loop.at(start + 120ms), (Frame{1, 0}));
    loop.showInFull(start + 125ms);
    EXPECT_EQ(loop.at(start + 125ms), (Frame{1, 2}));
    EXPECT_EQ(loop.at(start + 225ms), (Frame{0, 0}));
}

// The sweep crosses a 9-letter name in 1.8 s, rests 1 s, and begins again.
TEST(ColorSweepTest, CrossesAt200MsALetterThenRestsOneSecond) {
    const struct {
        std::chrono::milliseconds at;
        std::optional<double> position;
    } cases[] = {{0ms, 0.0},
                 {900ms, 0.5},
                 {1799ms, 1799.0 / 1800},
                 {1800ms, std::nullopt},
                 {2799ms, std::nullopt},
                 {2800ms, 0.0},
                 {3700ms, 0.5}};
    for (const auto& [at, position] : cases) {
        EXPECT_EQ(colorSweepPosition(at, 9), position) << at.count();
    }
}

MakerLinks makerLinks() {
    return {.website = "https://maker.example/",
            .contactEmail = "hello@maker.example",
            .telegram = "https://t.example/maker",
            .instagram = "https://photos.example/maker",
            .x = "https://x.example/maker",
            .youtube = "https://video.example/maker"};
}

// The screen types the first description on the clock; a click shows it in full, and five
// seconds later the second one begins. The name's sweep runs on the same clock.
TEST(AboutScreenTest, TheDescriptionsAreTypedOnTheClock) {
    installTheme();
    TestClock clock;
    AboutScreen screen(makerLinks(), std::make_shared<FakeUrlOpener>(), clock);
    screen.resize(800, 700);
    screen.show();
    const auto& texts = InterfaceLanguage::texts();
    EXPECT_EQ(screen.findChild<ScreenAppBar*>()->title(), QStringLiteral("About"));
    EXPECT_EQ(screen.title()->text(), QStringLiteral("skarnelio"));
    EXPECT_EQ(screen.descriptionText(), QString());
    clock.advance(TypewriterLoop::defaultPerCharacter * 9);
    EXPECT_EQ(screen.descriptionText(), texts.aboutDescription1().left(9));
    EXPECT_EQ(screen.title()->sweepPosition(), 0.0 + 270.0 / 1800);

    QTest::mouseClick(screen.description(), Qt::LeftButton);
    EXPECT_EQ(screen.description()->text(), texts.aboutDescription1());
    clock.advance(TypewriterLoop::defaultPause - 1ms);
    EXPECT_EQ(screen.descriptionText(), texts.aboutDescription1());
    clock.advance(1ms + TypewriterLoop::defaultPerCharacter * 4);
    EXPECT_EQ(screen.descriptionText(), texts.aboutDescription2().left(4));
}

// Nothing below the description moves while the texts are typed out one after the other, and each
// text, whole, fits its place: in English and Arabic, in a wide and a narrow window.
TEST(AboutScreenTest, TheLayoutStaysStillWhileTheTextsAppear) {
    for (const char* language : {"en", "ar"}) {
        InterfaceLanguage::set(language);
        installTheme();
        for (const int width : {800, 420}) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(width));
            TestClock clock;
            AboutScreen screen(makerLinks(), std::make_shared<FakeUrlOpener>(), clock);
            screen.resize(width, 900);
            screen.show();
            processEvents();
            const auto qrTop = [&] { return screen.qrCode()->mapTo(&screen, QPoint(0, 0)).y(); };
            const int first = qrTop();
            std::set<int> tops;
            std::set<int> lengths;
            // Each text typed by a tenth at a time, then stood for its pause.
            for (int text = 0; text < 5; ++text) {
                for (int step = 0; step < 10; ++step) {
                    clock.advance(TypewriterLoop::defaultPerCharacter * 12);
                    // The label takes the typed text on a later turn of the event loop.
                    const QString typed = screen.descriptionText();
                    ASSERT_TRUE(runUntil([&] { return screen.description()->text() == typed; }));
                    processEvents();
                    lengths.insert(static_cast<int>(screen.description()->text().size()));
                    tops.insert(qrTop());
                    EXPECT_GE(screen.description()->height(),
                              screen.description()->heightForWidth(screen.description()->width()));
                }
                QTest::mouseClick(screen.description(), Qt::LeftButton);
                processEvents();
                tops.insert(qrTop());
                EXPECT_GE(screen.description()->height(),
                          screen.description()->heightForWidth(screen.description()->width()));
                clock.advance(TypewriterLoop::defaultPause + TypewriterLoop::defaultPerCharacter);
            }
            EXPECT_GT(lengths.size(), 20U);
            EXPECT_EQ(tops, std::set<int>{first});
        }
    }
    InterfaceLanguage::set("en");
    installTheme();
}

// The about screen in English and Arabic while its first text is typed and once it stands whole,
// under test-output/info/<platform>/: the QR code stands in one place in both.
TEST(InfoScreenshots, AboutWhileItsTextAppearsInEnglishAndArabic) {
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        InterfaceLanguage::set(language);
        const auto window = makeThemedWindow({800, 900});
        TestClock clock;
        auto* screen =
            new AboutScreen(makerLinks(), std::make_shared<FakeUrlOpener>(), clock, window.get());
        screen->setGeometry(window->rect());
        screen->show();
        std::set<int> tops;
        for (const char* moment : {"typing", "whole"}) {
            if (std::string_view(moment) == "typing") {
                clock.advance(TypewriterLoop::defaultPerCharacter * 30);
            } else {
                QTest::mouseClick(screen->description(), Qt::LeftButton);
            }
            const QString typed = screen->descriptionText();
            ASSERT_TRUE(runUntil([&] { return screen->description()->text() == typed; }));
            const QImage picture = windowPicture(window.get());
            tops.insert(screen->qrCode()->mapTo(window.get(), QPoint(0, 0)).y());
            EXPECT_TRUE(picture.save(screenshotFolder(QStringLiteral("info")) +
                                     QStringLiteral("/about_%1_%2.png")
                                         .arg(QLatin1String(moment), QLatin1String(language))));
        }
        EXPECT_EQ(tops.size(), 1U);
    }
    InterfaceLanguage::set("en");
}

// The last two descriptions name the build's addresses, in every language.
TEST(AboutScreenTest, TheLastDescriptionsNameTheBuildsAddresses) {
    installTheme();
    TestClock clock;
    AboutScreen screen(makerLinks(), std::make_shared<FakeUrlOpener>(), clock);
    screen.resize(800, 700);
    screen.show();
    QStringList shown;
    for (int text = 0; text < 5; ++text) {
        QTest::mouseClick(screen.description(), Qt::LeftButton);
        shown << screen.description()->text();
        clock.advance(TypewriterLoop::defaultPause + TypewriterLoop::defaultPerCharacter);
    }
    const auto& texts = InterfaceLanguage::texts();
    EXPECT_EQ(shown[3], texts.aboutDescription4(QStringLiteral("https://maker.example/")));
    EXPECT_EQ(shown[4], texts.aboutDescription5(QStringLiteral("hello@maker.example")));
    EXPECT_TRUE(shown[3].endsWith(QStringLiteral("reach out to https://maker.example/")));
    EXPECT_TRUE(shown[4].endsWith(QStringLiteral("send an email to hello@maker.example")));
    for (const QString& text : shown) {
        EXPECT_FALSE(text.contains(QStringLiteral("skarnelio.app"))) << text.toStdString();
    }
}

// The link buttons open the web site and a mail to the contact address; the QR code holds the
// web site; the four channel buttons open their pages in order.
TEST(AboutScreenTest, LinksOpenTheMakersPages) {
    installTheme();
    TestClock clock;
    auto opener = std::make_shared<FakeUrlOpener>();
    AboutScreen screen(makerLinks(), opener, clock);
    // Shown with a left-to-right mark at the end.
    EXPECT_EQ(screen.websiteButton()->text(), QStringLiteral("https://maker.example/\u200E"));
    EXPECT_EQ(screen.mailButton()->text(), QStringLiteral("hello@maker.example\u200E"));
    EXPECT_EQ(screen.qrCode()->text(), QStringLiteral("https://maker.example/"));
    EXPECT_GT(screen.qrCode()->moduleCount(), 0);
    screen.websiteButton()->click();
    screen.mailButton()->click();
    processEvents();
    for (QPushButton* button : screen.channelButtons()) {
        button->click();
    }
    const std::vector<QUrl> expected{
        QUrl(QStringLiteral("https://maker.example/")),
        QUrl(QStringLiteral("mailto:hello@maker.example")),
        QUrl(QStringLiteral("https://t.example/maker")),
        QUrl(QStringLiteral("https://photos.example/maker")),
        QUrl(QStringLiteral("https://x.example/maker")),
        QUrl(QStringLiteral("https://video.example/maker")),
    };
    EXPECT_EQ(opener->opened(), expected);
}

// A change to Urdu shows the Urdu texts, right to left, and types the description afresh.
TEST(AboutScreenTest, UrduShowsItsTextsRightToLeft) {
    installTheme();
    TestClock clock;
    AboutScreen screen(makerLinks(), std::make_shared<FakeUrlOpener>(), clock);
    InterfaceLanguage::set("ur");
    processEvents();
    const QString first = lookupAppLocalizations("ur")->aboutDescription1();
    EXPECT_EQ(screen.findChild<ScreenAppBar*>()->title(), lookupAppLocalizations("ur")->about());
    EXPECT_EQ(screen.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(screen.descriptionText(), QString());
    QTest::mouseClick(screen.description(), Qt::LeftButton);
    EXPECT_EQ(screen.description()->text(), first);
    InterfaceLanguage::set("en");
}

}  // namespace
