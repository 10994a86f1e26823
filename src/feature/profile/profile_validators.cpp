/*
 * Checks the texts of the account forms one rule after another and returns the message of the
 * first rule that fails, so a field shows one error at a time.
 */
#include "feature/profile/profile_validators.h"

#include "core/utils/country.h"
#include "core/utils/utils.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"

namespace ProfileValidators {

// Spaces alone count as empty. Beyond that only an "@" is asked for, so "a@" passes here.
std::optional<QString> email(const QString& text, const AppLocalizations& texts) {
    if (text.trimmed().isEmpty()) {
        return texts.emailRequired();
    }
    if (!text.contains(QLatin1Char('@'))) {
        return texts.emailInvalid();
    }
    return std::nullopt;
}

// The text is not trimmed, as spaces are part of a password: five characters fail, and six pass
// even if they are spaces.
std::optional<QString> password(const QString& text, const AppLocalizations& texts) {
    if (text.isEmpty()) {
        return texts.passwordRequired();
    }
    if (text.size() < 6) {
        return texts.passwordMin();
    }
    return std::nullopt;
}

std::optional<QString> passwordConfirmation(const QString& text, const QString& password,
                                            const AppLocalizations& texts) {
    // An empty field is reported as missing, not as a mismatch.
    if (text.isEmpty()) {
        return texts.confirmPasswordRequired();
    }
    if (text != password) {
        return texts.passwordsDoNotMatch();
    }
    return std::nullopt;
}

std::optional<QString> username(const QString& text, const AppLocalizations& texts) {
    if (text.trimmed().isEmpty()) {
        return texts.usernameRequired();
    }
    return std::nullopt;
}

std::optional<QString> countryLabel(const std::optional<std::string>& code,
                                    const DisplayFormat& format) {
    if (!code || code->empty()) {
        return std::nullopt;
    }
    // Upper-casing comes first, so "de" and "DE" find the same country and "all" matches in any
    // case.
    const QString upper = QString::fromStdString(*code).toUpper();
    if (upper == QStringLiteral("ALL")) {
        return std::nullopt;
    }
    if (const Country* country = findCountry(upper.toStdString())) {
        return QString::fromStdString(Utils::getCountryName(*country, format));
    }
    return upper;
}

}  // namespace ProfileValidators
