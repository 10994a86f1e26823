#pragma once

#include <QString>

// Texts from outside (release notes, pasted links) can be megabytes long, or one run of
// characters without any place to break a line, and laying such a text out freezes the window.
// What a widget shows of it is cut first; the widget keeps the whole text for everything else.
namespace DisplayText {

struct Limits {
    // The most UTF-16 units shown.
    qsizetype maxUnits;
    // The longest run shown without a line-break opportunity in it.
    qsizetype maxUnbrokenUnits;
};

// The text with everything beyond `maxUnits` left out and every run longer than
// `maxUnbrokenUnits` without a line-break opportunity cut there; each cut ends with "…". Gives the
// text itself when nothing is cut.
QString bounded(const QString& text, Limits limits);

}  // namespace DisplayText
