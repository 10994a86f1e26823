#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

#include "core/services/external_link.h"
#include "core/view/components/screen_app_bar.h"
#include "core/view/widgets/text_label.h"
#include "feature/info/ui/privacy_screen.h"
#include "feature/info/ui/remote_message_screen.h"
#include "platform/fake/fake_url_opener.h"
#include "support/log_capture.h"

namespace {

// "View" opens only a web link of the message; an empty, script or file link opens nothing, and
// a refused one is logged by its scheme alone.
TEST(RemoteMessageScreenTest, ViewOpensOnlyAWebLink) {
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
        auto opener = std::make_shared<FakeUrlOpener>();
        LogCapture logs;
        RemoteMessageScreen screen({{"title", "News"}, {"link", link}}, opener);
        QTest::mouseClick(screen.viewButton(), Qt::LeftButton);
        ASSERT_EQ(opener->opened().size(), opened ? 1u : 0u) << link;
        if (opened) {
            EXPECT_EQ(opener->opened()[0], QUrl(QString::fromStdString(link)));
        }
        EXPECT_TRUE(logs.matching(LogLevel::Warning, "/").empty()) << logs.dump();
    }
}

TEST(RemoteMessageScreenTest, AMessageWithoutTextsShowsEmptyFields) {
    auto opener = std::make_shared<FakeUrlOpener>();
    RemoteMessageScreen screen({}, opener);
    EXPECT_EQ(screen.titleText(), QString());
    QTest::mouseClick(screen.viewButton(), Qt::LeftButton);
    EXPECT_TRUE(opener->opened().empty());
    EXPECT_EQ(screen.findChild<ScreenAppBar*>()->title(), QStringLiteral("skarnelio"));
}

// The maker's contact is the one place where a mail link opens.
TEST(ExternalLinkTest, MailOpensOnlyWhereAllowed) {
    FakeUrlOpener opener;
    const QString mail = QStringLiteral("mailto:contact@example.org");
    EXPECT_FALSE(ExternalLink::open(opener, mail));
    EXPECT_TRUE(ExternalLink::open(opener, mail, ExternalLink::Mail::allowed));
    opener.setAnswer(false);
    EXPECT_FALSE(ExternalLink::open(opener, QStringLiteral("https://example.org/")));
    EXPECT_EQ(opener.opened().size(), 2u);
}

TEST(PrivacyScreenTest, ShowsThePolicyInOrderUnderItsTitle) {
    PrivacyScreen screen;
    EXPECT_EQ(screen.findChild<ScreenAppBar*>()->title(), QStringLiteral("Privacy Policy"));
    const auto labels = screen.findChildren<TextLabel*>();
    QStringList texts;
    for (const auto* label : labels) {
        texts << label->text();
    }
    const int effective = texts.indexOf(QStringLiteral("Effective Date"));
    ASSERT_GE(effective, 0) << texts.join(QStringLiteral("|")).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Disclosure of Data")));
    EXPECT_LT(texts.indexOf(QStringLiteral("Information Collection & Use")),
              texts.indexOf(QStringLiteral("Disclosure of Data")));
}

}  // namespace
