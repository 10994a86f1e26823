/*
 * Builds the table of named styles and gives access to it by name or through one function per
 * style. The first call of table() makes the entries; find() searches them in order, and each
 * generated function looks its own name up once, then keeps the reference. The table is not
 * changed after that, so those references and the pointers from find() stay valid until the
 * program exits.
 */
#include "view/theme/custom_typography.h"

#include <algorithm>

#include "base/errors/errors.h"

namespace CustomTypography {

namespace {

// lineHeight is a multiple of size: 14 with 5/3 gives lines of about 23.3 pixels.
TextStyle lato(qreal size, int weight, qreal lineHeight) {
    return TextStyle{.family = QString::fromLatin1(latoFamily),
                     .size = size,
                     .weight = weight,
                     .lineHeight = lineHeight};
}

// Turns a missing name into an exception, so the functions generated below never bind to a null
// pointer.
const TextStyle& require(std::string_view name) {
    const auto* style = find(name);
    if (!style) {
        throw ArgumentError("no text style of that name");
    }
    return *style;
}

}  // namespace

const std::vector<Entry>& table() {
    static const std::vector<Entry> styles = {
        {"bl50", lato(14, 900, 5.0 / 3.0)},
        {"bl20", lato(20, 900, 5.0 / 3.0)},
        {"body100r", lato(16, 400, 1.5)},
        {"body50r", lato(14, 400, 4.0 / 3.0)},
        {"body50b", lato(14, 700, 4.0 / 3.0)},
        {"body40r", lato(14, 300, 1.2)},
        {"h100m", lato(16, 500, 1.25)},
        {"h20r", lato(20, 400, 1.4)},
        {"h20b", lato(20, 700, 1.4)},
        {"h16r", lato(16, 400, 1.25)},
        {"h16b", lato(16, 700, 1.25)},
        {"h14r", lato(14, 400, 4.0 / 3.0)},
        {"h14b", lato(14, 700, 4.0 / 3.0)},
        {"h12r", lato(12, 400, 4.0 / 3.0)},
        {"s100b", lato(16, 700, 1.25)},
        {"s50r", lato(14, 400, 5.0 / 3.0)},
        {"logoType", TextStyle{.family = QString::fromLatin1(serifFamily),
                               .size = 40,
                               .weight = 900,
                               .lineHeight = 5.0 / 3.0,
                               .letterSpacing = 3.0}},
    };
    return styles;
}

const TextStyle* find(std::string_view name) {
    const auto& styles = table();
    const auto it = std::find_if(styles.begin(), styles.end(),
                                 [name](const Entry& entry) { return entry.name == name; });
    return it == styles.end() ? nullptr : &it->style;
}

// The function's name, made a string by #name, is the key into the table, so both must be spelled
// alike: a mismatch still compiles and throws ArgumentError at the first call.
#define SKARNELIO_TEXT_STYLE(name)                      \
    const TextStyle& name() {                           \
        static const TextStyle& style = require(#name); \
        return style;                                   \
    }

SKARNELIO_TEXT_STYLE(bl50)
SKARNELIO_TEXT_STYLE(bl20)
SKARNELIO_TEXT_STYLE(body100r)
SKARNELIO_TEXT_STYLE(body50r)
SKARNELIO_TEXT_STYLE(body50b)
SKARNELIO_TEXT_STYLE(body40r)
SKARNELIO_TEXT_STYLE(h100m)
SKARNELIO_TEXT_STYLE(h20r)
SKARNELIO_TEXT_STYLE(h20b)
SKARNELIO_TEXT_STYLE(h16r)
SKARNELIO_TEXT_STYLE(h16b)
SKARNELIO_TEXT_STYLE(h14r)
SKARNELIO_TEXT_STYLE(h14b)
SKARNELIO_TEXT_STYLE(h12r)
SKARNELIO_TEXT_STYLE(s100b)
SKARNELIO_TEXT_STYLE(s50r)
SKARNELIO_TEXT_STYLE(logoType)

#undef SKARNELIO_TEXT_STYLE

}  // namespace CustomTypography
