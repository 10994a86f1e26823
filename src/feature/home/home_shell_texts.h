#pragma once

#include <optional>

#include <QString>

class AppLocalizations;
class DisplayFormat;

// The texts and the layout choice of the home shell, kept apart from the widgets so that each
// rule is checked without a window.
namespace HomeShellTexts {

// The side panel stands beside the body from this width on; below it slides in.
inline constexpr int wideLayoutWidth = 800;
bool isWideLayout(int width);

// The strip over the bottom bar while a test run goes on; the progress in the digits of `format`.
QString testStrip(const AppLocalizations& texts, const DisplayFormat& format,
                  std::optional<int> progress);
// Whether the strip offers to stop the run: not before the first result nor once it is complete.
bool testStripCanStop(std::optional<int> progress);

// The main tab's status line: the progress while the start button's search runs, else the text
// it fades out with.
QString statusLine(const AppLocalizations& texts, const DisplayFormat& format, bool searching,
                   std::optional<int> progress);

// "v1.0.0 (2026/03/03)".
QString versionLine(const QString& version);

}  // namespace HomeShellTexts
