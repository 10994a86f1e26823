/*
 * Drives the message and privacy screens and the link opener they rely on, without a real browser
 * or network. A message screen gets its fields as a map of strings and a shared fake opener that
 * records URLs, so a click is judged by what was recorded. Pictures come from a local fake server
 * and arrive through the event loop, so those checks first wait for a visible picture or for the
 * end of the spawned tasks. The privacy screen is checked through the texts of its labels.
 */
#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/services/external_link.h"
#include "feature/info/ui/privacy_screen.h"
#include "feature/info/ui/remote_message_screen.h"
#include "platform/fake/fake_url_opener.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/log_capture.h"
#include "view/components/screen_app_bar.h"
#include "view/widgets/text_label.h"

namespace {

using namespace std::chrono_literals;

// "View" opens only a web link of the message; an empty, script or file link opens nothing, and
// a refused one is logged by its scheme alone.
TEST(RemoteMessageScreenTest, ViewOpensOnlyAWebLink) {
    // The cases go beyond the scheme: a blank link counts as empty, the script scheme is refused
    // in either letter case, and the last link has a web scheme but no host, so the scheme alone
    // does not let it through.
    for (const auto& [link, opened] :
         std::vector<std::pair<std::string, bool>>{{"https://news.example/item?id=3", true},
                                                   {"http://news.example/", true},
                                                   {"", false},
                                                   {"   ", false},
                                                   {"javascript:alert(document.cookie)", false},
                                                   {"JavaScript:alert(1)", false},
                                                   {"file:///home/user/.ssh/id_rsa", false},
                                                   {"mailto:someone@example.org", false},
                                                   {"https:///no-host", false}}) {
        // Each case has its own opener and log capture, so the counts start at zero and no earlier
        // link shows up in them.
        auto opener = std::make_shared<FakeUrlOpener>();
        LogCapture logs;
        RemoteMessageScreen screen({{"title", "News"}, {"link", link}}, opener);
        QTest::mouseClick(screen.viewButton(), Qt::LeftButton);
        // This must be a fatal check, because the element at index 0 is read below and exists only
        // when the count is right.
        ASSERT_EQ(opener->opened().size(), opened ? 1u : 0u) << link;
        if (opened) {
            EXPECT_EQ(opener->opened()[0], QUrl(QString::fromStdString(link)));
        }
        // A file link or the link without a host contains slashes, so a slash in a warning would
        // mean that more than the scheme had been written to the log.
        EXPECT_TRUE(logs.matching(LogLevel::Warning, "/").empty()) << logs.dump();
    }
}

TEST(RemoteMessageScreenTest, AMessageWithoutTextsShowsEmptyFields) {
    auto opener = std::make_shared<FakeUrlOpener>();
    // With an empty map there is neither title nor link: the title field stays empty, the button
    // opens nothing, and the bar still shows the application's name.
    RemoteMessageScreen screen({}, opener);
    EXPECT_EQ(screen.titleText(), QString());
    QTest::mouseClick(screen.viewButton(), Qt::LeftButton);
    EXPECT_TRUE(opener->opened().empty());
    EXPECT_EQ(screen.findChild<ScreenAppBar*>()->title(), QStringLiteral("skarnelio"));
}

// The maker's contact is the one place where a mail link opens.
TEST(RemoteMessageScreenTest, ThePictureIsShownScaledAndAFailureLeavesTheTexts) {
    // The source is four times as wide as high, so a picture scaled to a width of 560 comes out
    // 140 high, the height expected below. One solid colour survives the scaling unchanged, which
    // lets a single pixel prove that the right picture is shown.
    QImage wide(1200, 300, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(wide.save(&buffer, "PNG"));
    FakeHttpServer server;
    // The PNG bytes leave through the same kind of reply as the words served at /words.png, so the
    // two answers differ in their content and not in how they are sent.
    FakeHttpServer::Reply picture = FakeHttpServer::Reply::text(200, png);
    server.setReply(QStringLiteral("/news.png"), picture);
    server.setReply(QStringLiteral("/words.png"), FakeHttpServer::Reply::text(200, "no picture"));
    const auto opener = std::make_shared<FakeUrlOpener>();

    RemoteMessageScreen shown({{"title", "News"},
                               {"image", server.url(QStringLiteral("/news.png")).toStdString()},
                               {"description", "Read on"}},
                              opener);
    shown.resize(800, 700);
    shown.show();
    // The picture becomes visible only once it has been fetched and decoded, so its pixmap is read
    // after this wait. The wait is fatal because without a picture the checks after it mean
    // nothing.
    ASSERT_TRUE(runUntil([&] { return shown.picture()->isVisible(); }));
    EXPECT_EQ(shown.picture()->pixmap().size(), QSize(RemoteMessageScreen::pictureWidth, 140));
    EXPECT_EQ(shown.picture()->pixmap().toImage().pixelColor(10, 10), QColor(Qt::darkCyan));

    struct Case {
        const char* name;
        QString address;
    };
    // Each case fails at a different step: the server has no reply set for /gone.png, /words.png
    // answers 200 with bytes that are no picture, and the file address is not a web address at
    // all.
    for (const Case& c : {Case{"missing", server.url(QStringLiteral("/gone.png"))},
                          Case{"not a picture", server.url(QStringLiteral("/words.png"))},
                          Case{"not the web", QStringLiteral("file:///etc/passwd")}}) {
        SCOPED_TRACE(c.name);
        RemoteMessageScreen failed(
            {{"title", "News"}, {"image", c.address.toStdString()}, {"description", "Read on"}},
            opener);
        failed.show();
        // A failure changes nothing visible that could be waited for. Without waiting for the
        // tasks to end, the next check would pass simply because the fetch had not finished yet.
        ASSERT_TRUE(runUntilSpawnedTasksEnd());
        EXPECT_FALSE(failed.picture()->isVisible());
        EXPECT_EQ(failed.titleText(), QStringLiteral("News"));
    }
}

TEST(ExternalLinkTest, MailOpensOnlyWhereAllowed) {
    FakeUrlOpener opener;
    const QString mail = QStringLiteral("mailto:contact@example.org");
    // Without the third argument a mail link is refused before it reaches the opener, so a caller
    // has to ask for mail explicitly.
    EXPECT_FALSE(ExternalLink::open(opener, mail));
    EXPECT_TRUE(ExternalLink::open(opener, mail, ExternalLink::Mail::allowed));
    // From here the opener reports failure, and open passes that answer on to its caller even
    // though the link itself is acceptable.
    opener.setAnswer(false);
    EXPECT_FALSE(ExternalLink::open(opener, QStringLiteral("https://example.org/")));
    // Two of the three calls reached the opener: the allowed mail link and the web link it
    // answered with false. The refused mail link left no trace.
    EXPECT_EQ(opener.opened().size(), 2u);
}

TEST(PrivacyScreenTest, ShowsThePolicyInOrderUnderItsTitle) {
    PrivacyScreen screen;
    EXPECT_EQ(screen.findChild<ScreenAppBar*>()->title(), QStringLiteral("Privacy Policy"));
    // The children are listed in the order they were added to their parent, so an index in this
    // list can stand for a position on the page.
    const auto labels = screen.findChildren<TextLabel*>();
    QStringList texts;
    for (const auto* label : labels) {
        texts << label->text();
    }
    // A text that is absent gives -1. In that case the whole list is printed, joined with bars, to
    // show what the screen held instead.
    const int effective = texts.indexOf(QStringLiteral("Effective Date"));
    ASSERT_GE(effective, 0) << texts.join(QStringLiteral("|")).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Disclosure of Data")));
    EXPECT_LT(texts.indexOf(QStringLiteral("Information Collection & Use")),
              texts.indexOf(QStringLiteral("Disclosure of Data")));
    // The maker's wording, word for word.
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "We operates the skarnelio application (hereinafter referred to as the \"Service\"). This "
        "page informs you of our policies regarding the collection, use, and disclosure of "
        "personal data when you use our Service and the choices you have associated with that "
        "data. We use your data to provide and improve the Service. By using the Service, you "
        "agree to the collection and use of information in accordance with this policy. Unless "
        "otherwise defined in this Privacy Policy, the terms used in this Privacy Policy have the "
        "same meanings as in our Terms and Conditions.")));
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "Your info is encrypted and may be stored/transferred via Google Firebase.")));
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "We do not utilize cookies or comparable tracking technologies to monitor activity on our "
        "service and store specific information for marketing purposes. Our sole tracking "
        "technology is Sentry, which collects and presents information about bugs and errors in "
        "the application to improve our product for users. However, it is important for our "
        "users to understand that our application employs Google services such as Google Play, "
        "Firebase, AdMob, etc. As a result, Google may employ cookies and tracking "
        "technologies.")));
}

}  // namespace
