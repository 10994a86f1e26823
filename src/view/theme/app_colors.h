#pragma once

#include <QRgb>

// The colours of the one theme of the application, by the role they play. Despite the theme's name
// (lightTheme) the application is dark: navy backgrounds, white text, a blue-violet accent.
namespace AppColors {

inline constexpr QRgb pageBackground = 0xFF14162B;  // pages, dialogs, drawer
inline constexpr QRgb surface = 0xFF24263E;       // fields, panels, navigation bar, unchecked boxes
inline constexpr QRgb outline = 0xFF010220;       // field and frame borders, field labels
inline constexpr QRgb accent = 0xFF5E67B0;        // focus, text buttons, snack bars, selection
inline constexpr QRgb secondAccent = 0xFF8E75B5;  // filled buttons, selected switches and boxes
inline constexpr QRgb error = 0xFFE8383B;
inline constexpr QRgb mutedText = 0xFF596A86;  // hints, supporting texts, subtitles
inline constexpr QRgb suffixIcon = 0xFF666666;
inline constexpr QRgb switchTrackOff = 0xFFB3B5C3;
inline constexpr QRgb divider = 0xFFEFEFEF;
inline constexpr QRgb text = 0xFFFFFFFF;
inline constexpr QRgb appBar = 0x00000000;
// The dimming behind a modal dialog and behind the open drawer.
inline constexpr QRgb barrier = 0x8A000000;
// The second accent at 18 %: behind the selected item of the home screen's navigation bar.
inline constexpr QRgb secondAccentTint = 0x2D8E75B5;
// The rules between the lines and sections of the developer pages.
inline constexpr QRgb developerDivider = 0xFFE0E0E0;

}  // namespace AppColors
