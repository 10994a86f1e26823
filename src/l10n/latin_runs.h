#pragma once

#include <QString>

class DisplayFormat;

// `text` with every left-to-right run isolated (U+2066 … U+2069) when `format`'s language is
// written right to left; unchanged in any other. A run starts at a left-to-right letter and goes
// on over ASCII digits, punctuation and spaces to its last letter or digit, so "Google Firebase"
// stays one run and a sentence's own stop stays outside; a scheme's ":" and "/" ("vmess://",
// "https//:") belong to it unless a right-to-left word follows them at once ("ws/مسار"). So the
// neutral marks between a Latin example and the right-to-left words keep their side.
QString isolateLatinRuns(const DisplayFormat& format, const QString& text);
