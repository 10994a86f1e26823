#pragma once

#include <optional>
#include <string>

#include <QString>

class AppLocalizations;
class DisplayFormat;

// The checks of the account forms, run when a form's button is pressed: the message to show
// under the field, or none when the text passes.
namespace ProfileValidators {

std::optional<QString> email(const QString& text, const AppLocalizations& texts);
std::optional<QString> password(const QString& text, const AppLocalizations& texts);
std::optional<QString> passwordConfirmation(const QString& text, const QString& password,
                                            const AppLocalizations& texts);
std::optional<QString> username(const QString& text, const AppLocalizations& texts);

// The label of a country code: none for an absent or empty code or "all" in any case (the row
// then asks to select one); else the country's name, or the upper-cased code when the country
// data lacks it. The name is in the language of `format`.
std::optional<QString> countryLabel(const std::optional<std::string>& code,
                                    const DisplayFormat& format);

}  // namespace ProfileValidators
