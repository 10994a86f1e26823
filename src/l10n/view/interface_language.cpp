#include "l10n/view/interface_language.h"

#include <memory>

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "view/theme/light_theme.h"

namespace {

struct Shown {
    std::string code = "en";
    std::unique_ptr<AppLocalizations> texts = lookupAppLocalizations("en");
    // Qt's own texts (its file dialog, the editing menus of the fields), from Debian's
    // qt6-translations-l10n; none for English and for a language Qt has no translation of.
    std::unique_ptr<QTranslator> qtTexts;
};

Shown& shown() {
    static Shown current;
    return current;
}

void showQtTexts(Shown& shown) {
    if (shown.qtTexts) {
        QCoreApplication::removeTranslator(shown.qtTexts.get());
        shown.qtTexts.reset();
    }
    if (shown.code == "en") {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    // By locale, so that "zh" finds qtbase_zh_CN and "pt" qtbase_pt_BR.
    if (translator->load(QLocale(QString::fromStdString(shown.code)), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        shown.qtTexts = std::move(translator);
    }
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
    showQtTexts(current);
    QApplication::setLayoutDirection(AppLanguage::isRightToLeft(code) ? Qt::RightToLeft
                                                                      : Qt::LeftToRight);
    lightTheme().setLanguage(*qApp, code);
    QEvent change(QEvent::LanguageChange);
    for (auto* window : QApplication::topLevelWidgets()) {
        // Swapping Qt's translation posted a change of its own to every window: one change of
        // language is one event, given now.
        QCoreApplication::removePostedEvents(window, QEvent::LanguageChange);
        if (QWindow* handle = window->windowHandle()) {
            QCoreApplication::removePostedEvents(handle, QEvent::LanguageChange);
        }
        QCoreApplication::sendEvent(window, &change);
    }
}
