/*
 * Maps plain values such as a width or an optional progress to layout choices and localized texts,
 * without keeping any state.
 */
#include "feature/home/home_shell_texts.h"

#include "l10n/app_localizations.h"
#include "l10n/display_format.h"

namespace HomeShellTexts {

bool isWideLayout(int width) {
    return width >= wideLayoutWidth;
}

QString testStrip(const AppLocalizations& texts, const DisplayFormat& format,
                  std::optional<int> progress) {
    // An empty optional means that no result has come in yet; 0 is a real progress and gets the
    // progress text.
    if (!progress) {
        return texts.findingFastestVPNsStarted();
    }
    if (*progress == 100) {
        return texts.findingFastestVPNsCompleted();
    }
    return texts.findingFastestVPNsProgress(format.number(*progress));
}

bool testStripCanStop(std::optional<int> progress) {
    return progress && *progress != 100;
}

QString statusLine(const AppLocalizations& texts, const DisplayFormat& format, bool searching,
                   std::optional<int> progress) {
    if (searching) {
        // A search without a result yet shows 0.
        return texts.findFastestVPNProgress(format.number(progress.value_or(0)));
    }
    return progress ? texts.stopConnectingToVPN() : texts.connectingToTheFastestVPN();
}

QString versionLine(const QString& version) {
    // Only the version is filled in; the rest of the line is fixed text.
    return QStringLiteral("v%1 (2026/03/03)").arg(version);
}

}  // namespace HomeShellTexts
