#include "feature/home/home_shell_texts.h"

#include "l10n/app_localizations.h"

namespace HomeShellTexts {

bool isWideLayout(int width) {
    return width >= wideLayoutWidth;
}

QString testStrip(const AppLocalizations& texts, std::optional<int> progress) {
    if (!progress) {
        return texts.findingFastestVPNsStarted();
    }
    if (*progress == 100) {
        return texts.findingFastestVPNsCompleted();
    }
    return texts.findingFastestVPNsProgress(QString::number(*progress));
}

bool testStripCanStop(std::optional<int> progress) {
    return progress && *progress != 100;
}

QString statusLine(const AppLocalizations& texts, bool searching, std::optional<int> progress) {
    if (searching) {
        return texts.findFastestVPNProgress(QString::number(progress.value_or(0)));
    }
    return progress ? texts.stopConnectingToVPN() : texts.connectingToTheFastestVPN();
}

QString versionLine(const QString& version) {
    return QStringLiteral("v%1 (2026/03/03)").arg(version);
}

}  // namespace HomeShellTexts
