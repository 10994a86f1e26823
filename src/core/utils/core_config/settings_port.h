#pragma once

#include <string>
#include <string_view>

// A port setting (kept as the text the user typed) as the number the core needs; FormatError
// naming the setting when the text is no decimal number.
int settingsPort(std::string_view text, std::string_view settingName);
