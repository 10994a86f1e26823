#pragma once

#include <string_view>
#include <vector>

#include "view/theme/text_style.h"

// The seventeen named text styles of the application, all white. Three pairs carry equal values
// (body50r and h14r, body50b and h14b, s100b and h16b) and stay separate names, because the
// screens use both names of each pair. Each style is made once, on first use.
//
// How a name reads: a kind, a number and a weight letter. The kinds are bl (weight 900, black),
// body, h and s. The number is the size in pixels in h20 … h12 and bl20; elsewhere 100 stands for
// 16 px, 50 and 40 for 14 px. The letter is the weight: r regular (400; body40r is light, 300), m
// medium (500), b bold (700). Each declaration gives size, weight and line height.
namespace CustomTypography {

struct Entry {
    std::string_view name;
    TextStyle style;
};

// The styles in one table, in the order below; the style sheet gives each name a rule.
const std::vector<Entry>& table();
// The style of a name of the table, nullptr for any other name.
const TextStyle* find(std::string_view name);

// The sans-serif family of every style but the logo's.
inline constexpr auto latoFamily = "Lato";
// The logo's serif family: a Didone-like face shipped with Debian (fonts-oldstandard).
inline constexpr auto serifFamily = "Old Standard TT";

const TextStyle& bl50();      // 14 px, 900, line 5/3: filled and text buttons
const TextStyle& bl20();      // 20 px, 900, line 5/3: outlined buttons
const TextStyle& body100r();  // 16 px, 400, line 1.5
const TextStyle& body50r();   // 14 px, 400, line 4/3
const TextStyle& body50b();   // 14 px, 700, line 4/3
const TextStyle& body40r();   // 14 px, 300, line 1.2
const TextStyle& h100m();     // 16 px, 500, line 1.25
const TextStyle& h20r();      // 20 px, 400, line 1.4
const TextStyle& h20b();      // 20 px, 700, line 1.4
const TextStyle& h16r();      // 16 px, 400, line 1.25
const TextStyle& h16b();      // 16 px, 700, line 1.25
const TextStyle& h14r();      // 14 px, 400, line 4/3
const TextStyle& h14b();      // 14 px, 700, line 4/3
const TextStyle& h12r();      // 12 px, 400, line 4/3
const TextStyle& s100b();     // 16 px, 700, line 1.25
const TextStyle& s50r();      // 14 px, 400, line 5/3: the search dialog's hint
const TextStyle& logoType();  // the serif family, 40 px, 900, line 5/3, spacing 3

}  // namespace CustomTypography
