#pragma once

#include <string>
#include <string_view>

class AppLocalizations;
class DisplayFormat;

// The language the interface shows, for the whole application (like Qt's translators). Widgets
// read their texts from texts() when they are made and again when they receive
// QEvent::LanguageChange, so a change of language keeps every screen and its state.
class InterfaceLanguage final {
public:
    InterfaceLanguage() = delete;

    // The table of the language shown; English until set() chooses another.
    static const AppLocalizations& texts();
    // Country names, relative times and numbers in the language shown.
    static const DisplayFormat& format();
    // The code of the language shown ("en").
    static const std::string& code();

    // Shows the language that a locale name selects (English for one that is not offered): the
    // new table, the reading direction (right to left for Arabic, Persian and Urdu) and the font
    // of its script for every widget, and QEvent::LanguageChange to every window before it
    // returns. Nothing happens when the language stays the same.
    static void set(std::string_view localeName);
};
