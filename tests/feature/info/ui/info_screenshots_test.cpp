/*
 * Builds the about screen, the privacy screen and the update dialog once in a left-to-right and
 * once in a right-to-left language, checks texts and placement, and saves a picture of each. Every
 * round sets the interface language first, then gives each screen a block and a window of its own,
 * so one is gone before the next is built. The expected texts are looked up by language code. The
 * typing animation follows a test clock and the update check a prepared bed, so neither depends on
 * real time or a real service.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include "feature/app_update/ui/app_update_dialog.h"
#include "feature/app_update/ui/app_update_host.h"
#include "feature/app_update/ui/app_update_widget.h"
#include "feature/app_update/update_check_bed.h"
#include "feature/info/ui/about_screen.h"
#include "feature/info/ui/privacy_screen.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "platform/fake/fake_url_opener.h"
#include "support/event_loop.h"
#include "support/test_clock.h"
#include "support/test_paths.h"
#include "view/components/qr_code_view.h"
#include "view/components/screen_app_bar.h"
#include "view/view_test_window.h"
#include "view/widgets/text_label.h"

namespace {

using namespace std::chrono_literals;

// The platform name is part of the path, so a run on the offscreen platform and one on a real
// display do not overwrite each other's pictures. An existing folder is no error for mkpath.
QString outputFolder() {
    const QString dir = testBuildPath(u"/test-output/info/") + QGuiApplication::platformName();
    QDir().mkpath(dir);
    return dir;
}

// Pending layout and text changes are handled first so that the picture shows the final state. The
// function returns void because a fatal assertion needs that; such a failure leaves only this
// function, and the caller goes on.
void save(QWidget& window, const QString& name) {
    processEvents();
    const QImage picture = window.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(outputFolder() + QStringLiteral("/") + name));
}

// Whether the widget stands in the half of the window where its reading direction begins.
bool atTheStart(const QWidget& window, const QWidget* widget) {
    // The window must be an ancestor of the widget for mapTo to work. In a window 800 wide, a
    // centre at x 30 is at the start when reading left to right, and one at 770 when reading right
    // to left. A centre exactly at 400 is at neither start.
    const int centre = widget->mapTo(&window, widget->rect().center()).x();
    return window.layoutDirection() == Qt::RightToLeft ? centre > window.width() / 2
                                                       : centre < window.width() / 2;
}

// The about, privacy and update screens in English and Urdu: the texts of the language, the back
// arrow and the dialog's close button on the side their reading direction puts them.
TEST(InfoScreenshots, AboutPrivacyAndUpdateDialog) {
    installTheme();
    for (const char* language : {"en", "ur"}) {
        InterfaceLanguage::set(language);
        const auto texts = lookupAppLocalizations(language);
        const QString suffix = QStringLiteral("_%1.png").arg(QLatin1String(language));
        {
            auto window = makeThemedWindow({800, 900});
            TestClock clock;
            auto* about =
                new AboutScreen(MakerLinks{.website = "https://skarnelio.app/",
                                           .contactEmail = "support@skarnelio.app",
                                           .telegram = "https://t.example/skarnelio",
                                           .instagram = "https://photos.example/skarnelio",
                                           .x = "https://x.example/skarnelio",
                                           .youtube = "https://video.example/skarnelio"},
                                std::make_shared<FakeUrlOpener>(), clock, window.get());
            about->setGeometry(window->rect());
            about->show();
            // Halfway through the first description, the sweep a third across the name.
            clock.advance(TypewriterLoop::defaultPerCharacter * 40);
            about->descriptionText();
            // The label takes the typed text on a later turn of the event loop.
            runUntil([&] {
                // The clock has moved by the time of 40 characters, so the label should hold
                // exactly the first 40 characters of the first description.
                return about->description()->text() == texts->aboutDescription1().left(40);
            });
            // The result of the wait is not used. If it ran out, this comparison fails and prints
            // both texts, which says more than a failed wait would.
            EXPECT_EQ(about->description()->text(), texts->aboutDescription1().left(40));
            EXPECT_EQ(about->findChild<ScreenAppBar*>()->title(), texts->about());
            EXPECT_TRUE(atTheStart(*window, about->findChild<ScreenAppBar*>()->backButton()));
            EXPECT_TRUE(about->qrCode()->isVisible());
            save(*window, QStringLiteral("about") + suffix);
        }
        {
            auto window = makeThemedWindow();
            auto* privacy = new PrivacyScreen(window.get());
            privacy->setGeometry(window->rect());
            privacy->show();
            EXPECT_EQ(privacy->findChild<ScreenAppBar*>()->title(), texts->privacyPolicy());
            QStringList blocks;
            for (const auto* label : privacy->findChildren<TextLabel*>()) {
                // The texts are gathered into a list because the introduction is one label among
                // several, and its position does not matter here.
                blocks << label->text();
            }
            EXPECT_TRUE(blocks.contains(texts->privacyIntro()));
            EXPECT_TRUE(atTheStart(*window, privacy->findChild<ScreenAppBar*>()->backButton()));
            save(*window, QStringLiteral("privacy") + suffix);
        }
        {
            UpdateCheckBed bed;
            bed.language = language;
            // The reply has to be in place before the check runs, because the check fetches it.
            bed.serve(bed.first, updateFile(101, false));
            auto window = makeThemedWindow();
            // The host is created before the check so that it is there to react to the result. The
            // window owns it, and the dialog is later found among the window's children.
            new AppUpdateHost(window.get(), bed.updater, std::make_shared<FakeUrlOpener>());
            bed.check();
            processEvents();
            const auto* dialog = window->findChild<AppUpdateDialog*>();
            // The test has to stop here if no dialog appeared, since the lines below go through
            // this pointer.
            ASSERT_NE(dialog, nullptr);
            const auto* content = dialog->findChild<AppUpdateWidget*>();
            EXPECT_EQ(content->versionText(), texts->newVersionLabel(QStringLiteral("2.0.0")));
            // No Urdu notes in the file: the English ones.
            EXPECT_EQ(content->notesText(), QStringLiteral("Faster start"));
            // The close button belongs at the far end: in the right half for English and in the
            // left half for Urdu. The same negated check covers both.
            EXPECT_FALSE(atTheStart(*window, dialog->closeButton())) << "at the end of its row";
            save(*window, QStringLiteral("update_dialog") + suffix);
        }
    }
    // Later tests in the same process expect English texts, so the last language of the loop must
    // not stay set.
    InterfaceLanguage::set("en");
}

}  // namespace
