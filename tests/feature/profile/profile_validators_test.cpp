/*
 * Checks the rules of the profile forms as plain functions: each takes the entered text and the
 * localized texts and returns a message, or nothing when the value is accepted. The country
 * function works the other way round, returning a name when there is a country and nothing when
 * there is none. A small helper turns both kinds of result into a string, so that a table of
 * inputs and expected words can cover them.
 */
#include "feature/profile/profile_validators.h"

#include <gtest/gtest.h>

#include "l10n/display_format.h"
#include "l10n/view/interface_language.h"

namespace {

using ProfileValidators::countryLabel;

// An absent value becomes "ok", which for a validator means accepted and for a country label means
// that no country is set.
std::string shown(const std::optional<QString>& message) {
    return message ? message->toStdString() : std::string("ok");
}

TEST(ProfileValidators, FieldRulesInOrder) {
    // The expected messages are English, so the table holds only while the interface language is
    // English.
    const auto& t = InterfaceLanguage::texts();
    // The edges are what count here. Blank email and username are treated as missing, but six
    // spaces are a valid password, since a password is not trimmed. Five characters are too few
    // and six are enough. The confirmation is checked for being empty before it is compared, and
    // the comparison respects letter case.
    const struct {
        std::optional<QString> got;
        const char* expected;
    } cases[] = {
        {ProfileValidators::email(QStringLiteral("   "), t), "Email is required."},
        {ProfileValidators::email(QStringLiteral("user.example.com"), t), "Enter a valid email."},
        // Nothing but the "@" is checked.
        {ProfileValidators::email(QStringLiteral(" @ "), t), "ok"},
        {ProfileValidators::password(QString(), t), "Password is required."},
        {ProfileValidators::password(QStringLiteral("12345"), t),
         "Password must be at least 6 characters."},
        {ProfileValidators::password(QStringLiteral("123456"), t), "ok"},
        {ProfileValidators::password(QStringLiteral("      "), t), "ok"},
        {ProfileValidators::passwordConfirmation(QString(), QStringLiteral("abcdef"), t),
         "Confirm your password."},
        {ProfileValidators::passwordConfirmation(QStringLiteral("abcdeF"), QStringLiteral("abcdef"),
                                                 t),
         "Passwords do not match."},
        {ProfileValidators::passwordConfirmation(QStringLiteral("abcdef"), QStringLiteral("abcdef"),
                                                 t),
         "ok"},
        {ProfileValidators::username(QStringLiteral(" \t "), t), "Username is required."},
        {ProfileValidators::username(QStringLiteral("neo"), t), "ok"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(c.got), c.expected);
    }
}

TEST(ProfileValidators, CountryLabels) {
    // No code, an empty one and "all" in either letter case mean that no country is chosen. A
    // known code gives its name whatever its case, and an unknown one is shown in capitals, so
    // "zz" becomes "ZZ".
    const struct {
        std::optional<std::string> code;
        const char* label;
    } cases[] = {
        {std::nullopt, "ok"}, {"", "ok"},        {"all", "ok"}, {"ALL", "ok"},
        {"ir", "Iran"},       {"de", "Germany"}, {"zz", "ZZ"},  {"DE", "Germany"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(countryLabel(c.code, DisplayFormat::of("en"))), c.label)
            << c.code.value_or("(none)");
    }
    // The profile of a Persian user names the country in Persian.
    EXPECT_EQ(shown(countryLabel("ir", DisplayFormat::of("fa"))), "ایران");
}

}  // namespace
