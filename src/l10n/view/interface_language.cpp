#include "l10n/view/interface_language.h"

#include <memory>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "view/theme/light_theme.h"

namespace {

struct Shown {
    std::string code = "en";
    std::unique_ptr<AppLocalizations> texts = lookupAppLocalizations("en");
};

Shown& shown() {
    static Shown current;
    return current;
}

}  // namespace

const AppLocalizations& InterfaceLanguage::texts() {
    return *shown().texts;
}

const DisplayFormat& InterfaceLanguage::format() {
    return DisplayFormat::of(shown().code);
}

const std::string& InterfaceLanguage::code() {
    return shown().code;
}

void InterfaceLanguage::set(std::string_view localeName) {
    const auto code = AppLanguage::resolve(localeName);
    auto& current = shown();
    if (code == current.code) {
        return;
    }
    current.texts = lookupAppLocalizations(code);
    current.code = code;
    QApplication::setLayoutDirection(AppLanguage::isRightToLeft(code) ? Qt::RightToLeft
                                                                      : Qt::LeftToRight);
    lightTheme().setLanguage(*qApp, code);
    QEvent change(QEvent::LanguageChange);
    for (auto* window : QApplication::topLevelWidgets()) {
        QCoreApplication::sendEvent(window, &change);
    }
}
