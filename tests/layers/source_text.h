#pragma once

#include <string>

// The text with comments, string and character literals and preprocessor lines blanked, line breaks
// kept, so that a position still names its line.
std::string codeOnly(const std::string& text);

// Whether the character can be part of an identifier.
bool isWordChar(char c);
