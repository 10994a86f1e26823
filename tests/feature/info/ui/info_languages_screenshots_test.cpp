// The privacy screen in every language, under test-output/languages/<platform>/: each paragraph
// gets the height its wrapped lines need, so none is cut.

#include <gtest/gtest.h>

#include "feature/info/ui/privacy_screen.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "view/components/screen_app_bar.h"
#include "view/view_test_window.h"
#include "view/widgets/text_label.h"

namespace {

// The language is set before each window is built, so a pass checks a screen constructed in that
// language, not one translated while open.
TEST(LanguageScreenshots, PrivacyScreenInEveryLanguage) {
    installTheme();
    for (const auto& language : AppLanguage::supportedCodes()) {
        SCOPED_TRACE(language);
        InterfaceLanguage::set(language);
        const AppLocalizations& texts = InterfaceLanguage::texts();
        const auto window = makeThemedWindow({800, 700});
        auto* privacy = new PrivacyScreen(window.get());
        privacy->setGeometry(window->rect());
        privacy->show();
        // Label heights are settled by the layout, which needs a turn of the event loop before
        // they can be compared.
        processEvents();
        EXPECT_EQ(privacy->findChild<ScreenAppBar*>()->title(), texts.privacyPolicy());
        bool introShown = false;
        for (const auto* label : privacy->findChildren<TextLabel*>()) {
            introShown = introShown || label->text() == texts.privacyIntro();
            // A hidden label may have no laid-out size, and heightForWidth means something only
            // for a label whose height follows its width, so other labels are left out.
            if (label->isVisible() && label->hasHeightForWidth()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << label->text().left(40).toStdString();
            }
        }
        EXPECT_TRUE(introShown);
        const QImage picture = windowPicture(window.get());
        EXPECT_FALSE(picture.isNull());
        EXPECT_TRUE(
            picture.save(screenshotFolder(QStringLiteral("languages")) +
                         QStringLiteral("/privacy_%1.png").arg(QString::fromStdString(language))));
    }
    // The interface language outlives the test, so it goes back to English for whatever runs next
    // in the same process.
    InterfaceLanguage::set("en");
}

}  // namespace
