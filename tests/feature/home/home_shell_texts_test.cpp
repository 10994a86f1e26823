/*
 * Checks the texts and layout decisions of the home shell as plain function calls, with numbers
 * and flags going in and English text or a bool coming out, so no window is needed.
 */
#include "feature/home/home_shell_texts.h"

#include <gtest/gtest.h>

#include "l10n/app_localizations.h"
#include "l10n/display_format.h"

namespace {

const AppLocalizations& english() {
    // Looked up once and kept until the program ends, which keeps the returned reference valid.
    static const auto texts = lookupAppLocalizations("en");
    return *texts;
}

}  // namespace

TEST(HomeShellTexts, WideLayoutFromEightHundredOn) {
    const std::pair<int, bool> cases[] = {{0, false}, {799, false}, {800, true}, {1200, true}};
    for (const auto& [width, wide] : cases) {
        EXPECT_EQ(HomeShellTexts::isWideLayout(width), wide) << width;
    }
}

TEST(HomeShellTexts, TestStripFollowsTheProgress) {
    struct Case {
        std::optional<int> progress;
        const char* text;
        bool canStop;
    };
    // No progress yet reads as started and 100 as completed. Stopping is offered only for the
    // value in between, 37.
    const Case cases[] = {
        {std::nullopt, "Finding the fastest VPNs started", false},
        {37, "Progress 37%", true},
        {100, "Finding the fastest VPNs completed", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HomeShellTexts::testStrip(english(), DisplayFormat::of("en"), c.progress),
                  QString::fromUtf8(c.text));
        EXPECT_EQ(HomeShellTexts::testStripCanStop(c.progress), c.canStop);
    }
}

TEST(HomeShellTexts, StatusLineShowsTheSearchAndWhatItFadesOutWith) {
    // The flag decides first: when it is true the number is shown as a percentage. When it is
    // false the number is not shown, but its presence still chooses between the stopping and the
    // connecting text.
    EXPECT_EQ(HomeShellTexts::statusLine(english(), DisplayFormat::of("en"), true, 42),
              QStringLiteral("Looking for the fastest VPN... 42%"));
    EXPECT_EQ(HomeShellTexts::statusLine(english(), DisplayFormat::of("en"), false, std::nullopt),
              QStringLiteral("Connecting to the fastest VPN"));
    EXPECT_EQ(HomeShellTexts::statusLine(english(), DisplayFormat::of("en"), false, 42),
              QStringLiteral("Stop connecting to the VPN"));
}

TEST(HomeShellTexts, VersionLineCarriesTheReleaseDate) {
    // Only the version is passed in, so the expected date has to change together with the one the
    // code holds.
    EXPECT_EQ(HomeShellTexts::versionLine(QStringLiteral("1.2.3")),
              QStringLiteral("v1.2.3 (2026/03/03)"));
}
