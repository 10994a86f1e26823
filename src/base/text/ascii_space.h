#pragma once

// ASCII white space as the "C" locale's isspace knows it: space, tab, line feed, vertical tab,
// form feed and carriage return; unlike isspace it never depends on the locale or the sign of char.

inline bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
