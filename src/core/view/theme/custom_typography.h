#pragma once

#include <string_view>
#include <vector>

#include "core/view/theme/text_style.h"

// The seventeen named text styles of the application, all white. Three pairs carry equal values
// (body50r and h14r, body50b and h14b, s100b and h16b) and stay separate names, because the
// screens use both names of each pair. Each style is made once, on first use.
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

const TextStyle& bl50();
const TextStyle& bl20();
const TextStyle& body100r();
const TextStyle& body50r();
const TextStyle& body50b();
const TextStyle& body40r();
const TextStyle& h100m();
const TextStyle& h20r();
const TextStyle& h20b();
const TextStyle& h16r();
const TextStyle& h16b();
const TextStyle& h14r();
const TextStyle& h14b();
const TextStyle& h12r();
const TextStyle& s100b();
const TextStyle& s50r();
const TextStyle& logoType();

}  // namespace CustomTypography
