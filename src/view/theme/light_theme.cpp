#include "view/theme/light_theme.h"

#include <array>

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QStandardPaths>
#include <QStringList>

#include "l10n/app_language.h"
#include "view/theme/app_colors.h"
#include "view/theme/app_fonts.h"
#include "view/theme/custom_typography.h"
#include "view/theme/theme_style.h"

namespace {

// The inner height of a field that shows the hint: a line of Lato at 16 pixels and the field's
// margins of one pixel above and below.
constexpr int hintLinePixels = 18;

QString css(QRgb rgba) {
    const QColor color = QColor::fromRgba(rgba);
    if (color.alpha() == 255) {
        return color.name(QColor::HexRgb);
    }
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QString fontRule(const TextStyle& style) {
    QString rule = QStringLiteral("font-size: %1px; font-weight: %2;")
                       .arg(qRound(style.size))
                       .arg(style.weight);
    if (style.family != QLatin1String(CustomTypography::latoFamily)) {
        rule += QStringLiteral(" font-family: \"%1\";").arg(style.family);
    }
    return rule;
}

// The toolkit's defaults for the roles the application leaves alone, drawn in Lato; being the
// defaults of a light theme they are dark.
TextStyle toolkitDefault(qreal size, int weight, qreal lineHeightPixels) {
    return TextStyle{.family = QString::fromLatin1(CustomTypography::latoFamily),
                     .size = size,
                     .weight = weight,
                     .lineHeight = lineHeightPixels / size,
                     .color = 0xFF1D1B20};
}

const std::array<TextStyle, 15>& textRoles() {
    using namespace CustomTypography;
    static const std::array<TextStyle, 15> roles = {
        toolkitDefault(57, 400, 64),  // display large
        toolkitDefault(45, 400, 52),  // display medium
        h20b().withSize(32),          // display small
        toolkitDefault(32, 400, 40),  // headline large
        h20r(),                       // headline medium
        h16b(),                       // headline small
        h100m(),                      // title large
        h16r(),                       // title medium
        s100b(),                      // title small
        body50b(),                    // body large
        body50r(),                    // body medium
        toolkitDefault(12, 400, 16),  // body small
        h16r(),                       // label large
        toolkitDefault(12, 500, 16),  // label medium
        toolkitDefault(11, 500, 16),  // label small
    };
    return roles;
}

QString buildStyleSheet() {
    using namespace CustomTypography;
    const QString text = css(AppColors::text);
    const QString surface = css(AppColors::surface);
    const QString outline = css(AppColors::outline);
    const QString accent = css(AppColors::accent);
    const QString second = css(AppColors::secondAccent);
    const QString disabledText = QStringLiteral("rgba(255, 255, 255, 97)");
    QStringList rules;

    // Fields: dense, filled, outlined; the typed text in body large.
    rules << QStringLiteral(
                 "QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox {"
                 " background-color: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                 " padding: 8px 12px; selection-background-color: %4; selection-color: %2; %5 }")
                 .arg(surface, text, outline, accent, fontRule(body50b()));
    rules << QStringLiteral(
                 "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus,"
                 " QDoubleSpinBox:focus { border-color: %1; }")
                 .arg(accent);
    rules << QStringLiteral(
                 "QLineEdit[error=\"true\"], QPlainTextEdit[error=\"true\"], "
                 "QTextEdit[error=\"true\"]"
                 " { border-color: %1; }")
                 .arg(css(AppColors::error));
    // While a field is empty it shows its hint, in the hint's face (and in the search dialog's
    // own). Its height stays that of the larger face, so the first letter typed does not move it.
    rules << QStringLiteral("QLineEdit { min-height: %1px; }").arg(hintLinePixels);
    rules << QStringLiteral("QLineEdit[%1=\"true\"] { %2 }")
                 .arg(QLatin1String(ThemeStyle::hintShownProperty), fontRule(body100r()));
    rules << QStringLiteral("ListSearchDialog QLineEdit[%1=\"true\"] { %2 }")
                 .arg(QLatin1String(ThemeStyle::hintShownProperty), fontRule(s50r()));

    // Buttons: filled (the default), outlined and text.
    rules << QStringLiteral(
                 "QPushButton { background-color: %1; color: %2; border: none; border-radius: 12px;"
                 " min-height: 48px; padding: 0px 16px; %3 }")
                 .arg(second, text, fontRule(bl50()));
    rules << QStringLiteral("QPushButton:hover { background-color: %1; }")
                 .arg(QColor::fromRgba(AppColors::secondAccent).lighter(110).name());
    rules << QStringLiteral("QPushButton:pressed { background-color: %1; }")
                 .arg(QColor::fromRgba(AppColors::secondAccent).darker(110).name());
    rules << QStringLiteral(
                 "QPushButton:disabled { background-color: rgba(255, 255, 255, 31); color: %1; }")
                 .arg(disabledText);
    rules << QStringLiteral(
                 "QPushButton[variant=\"outlined\"] { background-color: transparent; color: %1;"
                 " %2 }")
                 .arg(text, fontRule(bl20()));
    rules << QStringLiteral(
        "QPushButton[variant=\"outlined\"]:hover, QPushButton[variant=\"text\"]:hover {"
        " background-color: rgba(255, 255, 255, 20); }");
    rules << QStringLiteral(
                 "QPushButton[variant=\"text\"] { background-color: transparent; color: %1;"
                 " min-height: 40px; padding: 0px 12px; %2 }")
                 .arg(accent, fontRule(bl50()));
    rules << QStringLiteral(
        "QPushButton[variant=\"outlined\"]:disabled, QPushButton[variant=\"text\"]:disabled {"
        " background-color: transparent; }");

    // The buttons of Qt's own dialogs (the file dialog's Open and Cancel) carry their text alone,
    // as the application's do: beside a right-to-left text the padding left an icon no room, and
    // it covered the text.
    rules << QStringLiteral("QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }");

    // A text button that is only its text (a link).
    rules << QStringLiteral(
        "QPushButton[compact=\"true\"] { padding: 0px; min-height: 0px; border-radius: 0px; }");

    // The drop-down inside a bordered frame draws no frame of its own.
    rules << QStringLiteral(
                 "BorderedDropDown QComboBox { background: transparent; border: none; color: %1;"
                 " padding: 4px 4px; min-height: 32px; }")
                 .arg(text);
    // Drop-down lists and menus on the surface colour.
    rules << QStringLiteral(
                 "QComboBox QAbstractItemView, QMenu { background-color: %1; color: %2;"
                 " selection-background-color: %3; selection-color: %2; border: 1px solid %4; }")
                 .arg(surface, text, accent, outline);
    rules << QStringLiteral("QToolTip { background-color: %1; color: %2; border: none; }")
                 .arg(surface, text);
    rules << QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    rules << QStringLiteral("QScrollArea { border: none; }");
    // Thin scroll bars without arrows.
    rules << QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 0px; }"
        " QScrollBar:horizontal { background: transparent; height: 8px; margin: 0px; }"
        " QScrollBar::handle:vertical { background: rgba(255, 255, 255, 77); border-radius: 4px;"
        " min-height: 24px; }"
        " QScrollBar::handle:horizontal { background: rgba(255, 255, 255, 77); border-radius: 4px;"
        " min-width: 24px; }"
        " QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }"
        " QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }");

    // The surfaces and marks of particular screens, by object name.
    rules << QStringLiteral("#serverCard, #ratePanel { background: %1; border-radius: 12px; }")
                 .arg(surface);
    rules << QStringLiteral("#homeDrawer { background: %1; }").arg(css(AppColors::pageBackground));
    rules << QStringLiteral("#homeScrim { background: %1; }").arg(css(AppColors::barrier));
    rules << QStringLiteral("#homeBottomBar { background: %1; border-radius: 16px; }").arg(surface);
    rules << QStringLiteral("#homeBottomBar QPushButton { color: %1; padding: 4px 12px; }")
                 .arg(css(AppColors::mutedText));
    rules << QStringLiteral(
                 "#homeBottomBar QPushButton:checked { color: %1; font-weight: bold;"
                 " background: %2; border-radius: 12px; }")
                 .arg(second, css(AppColors::secondAccentTint));
    rules << QStringLiteral("#testStrip { background: %1; }").arg(surface);
    rules << QStringLiteral("#testStripStop { color: %1; }").arg(css(AppColors::error));
    rules << QStringLiteral(
                 "#ownServersTitle { text-align: left; font-size: 20px; font-weight: bold;"
                 " color: %1; }")
                 .arg(text);
    rules << QStringLiteral("ServerListView, #countryRulesList { background: transparent; }");
    rules
        << QStringLiteral("#developerDivider { color: %1; }").arg(css(AppColors::developerDivider));

    // The named styles, for any widget that names one; last, so that they win over the rules of
    // the widget kinds.
    for (const auto& entry : table()) {
        rules << QStringLiteral("QWidget[textStyle=\"%1\"] { %2 }")
                     .arg(QString::fromUtf8(entry.name.data(),
                                            static_cast<qsizetype>(entry.name.size())),
                          fontRule(entry.style));
    }
    return rules.join(QLatin1Char('\n'));
}

}  // namespace

LightTheme::LightTheme() : m_styleSheet(buildStyleSheet()) {}

const LightTheme& lightTheme() {
    static const LightTheme theme;
    return theme;
}

const TextStyle& LightTheme::textStyle(TextRole role) const {
    return textRoles().at(static_cast<std::size_t>(role));
}

QPalette LightTheme::palette() const {
    const auto color = [](QRgb rgba) { return QColor::fromRgba(rgba); };
    QPalette palette;
    palette.setColor(QPalette::Window, color(AppColors::pageBackground));
    palette.setColor(QPalette::WindowText, color(AppColors::text));
    palette.setColor(QPalette::Base, color(AppColors::surface));
    palette.setColor(QPalette::AlternateBase, color(AppColors::pageBackground));
    palette.setColor(QPalette::Text, color(AppColors::text));
    palette.setColor(QPalette::PlaceholderText, color(AppColors::mutedText));
    palette.setColor(QPalette::Button, color(AppColors::surface));
    palette.setColor(QPalette::ButtonText, color(AppColors::text));
    palette.setColor(QPalette::BrightText, color(AppColors::text));
    palette.setColor(QPalette::Highlight, color(AppColors::accent));
    palette.setColor(QPalette::HighlightedText, color(AppColors::text));
    palette.setColor(QPalette::Link, color(AppColors::accent));
    palette.setColor(QPalette::LinkVisited, color(AppColors::accent));
    palette.setColor(QPalette::ToolTipBase, color(AppColors::surface));
    palette.setColor(QPalette::ToolTipText, color(AppColors::text));
    palette.setColor(QPalette::Light, color(AppColors::surface).lighter(130));
    palette.setColor(QPalette::Midlight, color(AppColors::surface).lighter(115));
    palette.setColor(QPalette::Mid, color(AppColors::outline));
    palette.setColor(QPalette::Dark, color(AppColors::outline));
    palette.setColor(QPalette::Shadow, color(AppColors::outline));
    const QColor disabled(255, 255, 255, 97);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabled);
    }
    return palette;
}

QFont LightTheme::applicationFont(std::string_view language) const {
    QStringList families{QString::fromLatin1(CustomTypography::latoFamily)};
    if (const auto script = AppLanguage::scriptFontFamily(language); !script.isEmpty()) {
        families.prepend(script);
    }
    QFont base;
    base.setFamilies(families);
    return textStyle(TextRole::bodyMedium).font(base);
}

namespace {

// Icons the desktop's own theme lacks come from the icon theme the application is installed with
// (Adwaita). Where no desktop names a theme or its folders (a bare X server, no platform theme)
// the system's icon folders are searched too, under the base theme every theme inherits.
void useInstalledIcons() {
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                   QStandardPaths::LocateDirectory)) {
        if (!paths.contains(folder)) {
            paths.append(folder);
        }
    }
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty()) {
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

}  // namespace

void LightTheme::install(QApplication& application, std::string_view language) const {
    AppFonts::load();
    useInstalledIcons();
    QApplication::setStyle(new ThemeStyle);
    QApplication::setPalette(palette());
    setLanguage(application, language);
}

void LightTheme::setLanguage(QApplication& application, std::string_view language) const {
    QApplication::setFont(applicationFont(language));
    application.setStyleSheet(QString());
    application.setStyleSheet(m_styleSheet);
}
