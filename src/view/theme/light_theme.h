#pragma once

#include <string_view>

#include <QFont>
#include <QPalette>
#include <QString>

#include "view/theme/text_role.h"
#include "view/theme/text_style.h"

class QApplication;

// The application's one theme: the Fusion style with the palette of AppColors and one style sheet
// generated from the palette and the named text styles. Widgets pick a named style through the
// dynamic property "textStyle" (the style's name, see CustomTypography) and a button its kind
// through "variant" ("outlined" or "text"; a plain QPushButton is a filled button). A field shows
// its error border while its property "error" is true.
class LightTheme final {
public:
    // The role's style: nine roles take the application's styles, the other six the toolkit's
    // defaults in Lato.
    const TextStyle& textStyle(TextRole role) const;

    QPalette palette() const;
    const QString& styleSheet() const { return m_styleSheet; }

    // The application's default font (body medium) for a language: the language's script family
    // first, where it has one, then Lato.
    QFont applicationFont(std::string_view language) const;

    // Loads the faces and installs style, palette, style sheet and the font of `language`.
    void install(QApplication& application, std::string_view language) const;
    // Gives the application, and every widget it has, the font of `language`. The style sheet is
    // applied afresh: a widget it has styled keeps the families it had then and would not take
    // the new application font.
    void setLanguage(QApplication& application, std::string_view language) const;

private:
    friend const LightTheme& lightTheme();
    LightTheme();

    QString m_styleSheet;
};

// The theme, built on first use and never changed.
const LightTheme& lightTheme();
