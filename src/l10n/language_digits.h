#pragma once

#include <QString>

class DisplayFormat;

// `figure` with its ASCII digits written in the digits of `format`'s numbers, for a figure that is
// not one number ("01:02:05"), so that a screen shows one digit system. What the user copies or
// types keeps ASCII digits.
QString inLanguageDigits(const DisplayFormat& format, const QString& figure);
