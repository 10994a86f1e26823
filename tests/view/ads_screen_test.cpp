#include "view/ads/ads_screen.h"

#include <memory>

#include <gtest/gtest.h>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "core/repository/preference_keys.h"
#include "core/repository/shared_preferences.h"
#include "core/services/desktop_advertising_repository.h"
#include "platform/fake/fake_advertising_repository.h"
#include "platform/fake/fake_analytics_repository.h"
#include "support/event_loop.h"
#include "support/test_clock.h"
#include "support/test_paths.h"
#include "view/ads/ad_banner_widget.h"
#include "view/ads/close_timer_button.h"
#include "view/ads/self_ad_view.h"
#include "view/components/link_button.h"
#include "view/components/qr_code_view.h"
#include "view/router/router.h"
#include "view/theme/app_colors.h"
#include "view/view_test_window.h"

namespace {

const MakerLinks links{
    .website = "https://maker.example/",
    .contactEmail = "hello@maker.example",
    .telegram = "https://messenger.example/maker",
    .instagram = "https://photos.example/maker",
    .x = "https://microblog.example/maker",
    .youtube = "https://video.example/maker",
};

class AdsScreenTest : public ::testing::Test {
protected:
    AdsScreenTest() {
        window = makeThemedWindow();
        router = new Router(
            {
                {QStringLiteral("/"), QStringLiteral("home"),
                 [](const std::any&) { return new QLabel(QStringLiteral("home")); }},
                {QStringLiteral("/ads-screen"), QStringLiteral("/ads-screen"),
                 [this](const std::any&) {
                     return new AdsScreen({.analytics = analytics,
                                           .navigator = navigator,
                                           .links = links,
                                           .clock = &clock});
                 }},
            },
            window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router);
        navigator->attach(*router);
        router->go(QStringLiteral("/"));
    }

    AdsScreen* openAd() {
        spawnedPush = router->push(QStringLiteral("/ads-screen"));
        return qobject_cast<AdsScreen*>(router->currentPage());
    }

    TestClock clock;
    std::shared_ptr<FakeAnalyticsRepository> analytics =
        std::make_shared<FakeAnalyticsRepository>();
    std::shared_ptr<GlobalKey<Navigation>> navigator = std::make_shared<GlobalKey<Navigation>>();
    std::unique_ptr<QWidget> window;
    Router* router = nullptr;
    std::optional<QCoro::Task<std::any>> spawnedPush;
};

}  // namespace

// The button shows the seconds left, 15 down to 1, and does nothing when pressed meanwhile; from
// the fifteenth tick on it shows a close icon and closes the page.
TEST_F(AdsScreenTest, CloseButtonCountsDownThenCloses) {
    auto* page = openAd();
    ASSERT_NE(page, nullptr);
    processEvents();
    auto* button = page->closeButton();
    for (int left = 15; left >= 1; --left) {
        EXPECT_EQ(button->text(), QString::number(left));
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents();
        ASSERT_EQ(router->depth(), 2) << left << " s left";
        clock.advance(std::chrono::seconds(1));
        processEvents();
    }
    EXPECT_TRUE(button->canClose());
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_FALSE(button->icon().isNull());
    // A disc of 40 px in the filled buttons' colour with a white cross: the page shows in its
    // corners, the cross's lines meet in its middle.
    EXPECT_EQ(button->size(), QSize(40, 40));
    const QImage picture = page->grab(button->geometry()).toImage();
    const QString dir = testBuildPath(u"/test-output/view");
    QDir().mkpath(dir);
    EXPECT_TRUE(picture.scaled(picture.size() * 4).save(dir + QStringLiteral("/ads_close.png")));
    const QRgb corner = picture.pixel(1, 1);
    const QRgb disc = picture.pixel(5, 20);
    EXPECT_EQ(corner, AppColors::pageBackground);
    EXPECT_EQ(disc, AppColors::secondAccent);
    EXPECT_GT(qGray(picture.pixel(20, 20)), 200);
    EXPECT_GT(qGray(picture.pixel(14, 14)), 200);
    // It sits in the top right corner, 16 px in from both edges.
    EXPECT_EQ(button->geometry().topRight(),
              QPoint(page->width() - 1 - AdsScreen::closeButtonInset, AdsScreen::closeButtonInset));

    QTest::mouseClick(button, Qt::LeftButton);
    processEvents();
    EXPECT_EQ(router->depth(), 1);
    EXPECT_TRUE(spawnedPush->isReady());
}

// Neither Esc nor the back action leaves the page, before or after the countdown.
TEST_F(AdsScreenTest, EscAndBackDoNotClose) {
    auto* page = openAd();
    processEvents();
    for (const int seconds : {0, 15}) {
        clock.advance(std::chrono::seconds(seconds));
        processEvents();
        QTest::keyClick(page, Qt::Key_Escape);
        QTest::keyClick(page, Qt::Key_Back);
        processEvents();
        EXPECT_EQ(router->depth(), 2);
        EXPECT_FALSE(runTask(router->back()));
        EXPECT_EQ(router->currentPage(), page);
    }
}

// The page event is recorded once, after the first frame, not while the page is being made.
TEST_F(AdsScreenTest, PageEventAfterFirstFrame) {
    auto* page = openAd();
    EXPECT_TRUE(analytics->events().empty());
    processEvents();
    page->resize(640, 480);
    page->hide();
    page->show();
    processEvents();
    using Event = std::pair<std::string, std::string>;
    EXPECT_EQ(analytics->events(), std::vector<Event>{Event("AdsScreen", "page")});
}

// The content links to the maker's site (labelled with its domain) and mail address, and to the
// four channels in order; the QR code holds the site's address.
TEST_F(AdsScreenTest, ContentLinksToTheMaker) {
    auto* page = openAd();
    processEvents();
    const auto buttons = page->content()->linkButtons();
    QStringList targets;
    for (const auto* button : buttons) {
        targets << button->link();
    }
    EXPECT_EQ(targets, (QStringList{
                           QStringLiteral("https://maker.example/"),
                           QStringLiteral("mailto:hello@maker.example"),
                           QStringLiteral("https://messenger.example/maker"),
                           QStringLiteral("https://photos.example/maker"),
                           QStringLiteral("https://microblog.example/maker"),
                           QStringLiteral("https://video.example/maker"),
                       }));
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("maker.example"));
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("hello@maker.example"));
    for (int i = 2; i < buttons.size(); ++i) {
        EXPECT_FALSE(buttons[i]->icon().isNull()) << i;
    }
    const auto* qr = page->findChild<QrCodeView*>();
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->text(), QStringLiteral("https://maker.example/"));
    EXPECT_GT(qr->moduleCount(), 0);
    EXPECT_EQ(qr->size(), QSize(150, 150));
    const auto* logo = page->findChild<QLabel*>(QStringLiteral("adLogo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->pixmap().height(), 150);

    window->resize(420, 800);
    processEvents();
    const auto picture = window->grab();
    const QString dir = testBuildPath(u"/test-output/view");
    QDir().mkpath(dir);
    EXPECT_TRUE(picture.save(dir + QStringLiteral("/ads_screen.png")));
}

// An offer of the desktop service shows this page on the router and stores the ad's time once the
// user has closed it.
TEST_F(AdsScreenTest, OfferShowsThePageUntilClosed) {
    const auto preferences =
        SharedPreferences::open(QDir::homePath() + QStringLiteral("/prefs.json"));
    DesktopAdvertisingRepository ads("installationDate_1.0.0", preferences, clock);
    ads.setNavigationContext(navigator);

    auto offer = ads.loadInterstitialAd(10);
    ASSERT_TRUE(runUntil([&] { return qobject_cast<AdsScreen*>(router->currentPage()); }));
    auto* page = qobject_cast<AdsScreen*>(router->currentPage());
    clock.advance(std::chrono::seconds(15));
    processEvents();
    EXPECT_FALSE(preferences->getInt(PreferenceKeys::lastShownInterstitialAdDate));
    QTest::mouseClick(page->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return offer.isReady(); }));
    EXPECT_EQ(router->depth(), 1);
    EXPECT_EQ(preferences->getInt(PreferenceKeys::lastShownInterstitialAdDate),
              clock.nowMilliseconds());
}

// A banner slot asks once, after its first frame, and without a banner takes no room.
TEST_F(AdsScreenTest, BannerSlotStaysEmpty) {
    auto advertising = std::make_shared<FakeAdvertisingRepository>();
    auto* slot =
        new AdBannerWidget(advertising, 3, QSize(300, 250), QMargins(8, 8, 8, 8), window.get());
    slot->show();
    EXPECT_EQ(advertising->bannerRequests(), 0);
    processEvents();
    EXPECT_EQ(advertising->bannerRequests(), 1);
    EXPECT_TRUE(slot->hasAsked());
    EXPECT_FALSE(slot->banner());
    EXPECT_FALSE(slot->isVisible());
    EXPECT_EQ(slot->sizeHint(), QSize(0, 0));
}
