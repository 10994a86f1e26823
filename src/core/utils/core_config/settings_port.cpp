/*
 * Reads a port setting through parseDecimalInt and turns its empty result into an error that names
 * the setting.
 */
#include "core/utils/core_config/settings_port.h"

#include "base/errors/errors.h"
#include "core/utils/integer_text.h"

int settingsPort(std::string_view text, std::string_view settingName) {
    const auto port = parseDecimalInt(text);
    if (!port) {
        throw FormatError("Setting \"" + std::string(settingName) + "\" is not a decimal number");
    }
    return *port;
}
