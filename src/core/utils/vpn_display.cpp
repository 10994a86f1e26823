/*
 * Supplies the country name, picture and address text shown for a server. The name passes through
 * the exception map and the country table, and the address text stands in when the country is
 * empty or unknown.
 */
#include <algorithm>
#include <map>

#include "base/text/string_hash.h"
#include "core/model/vpn.h"
#include "core/utils/country.h"
#include "core/utils/utils.h"
#include "core/utils/validator.h"

namespace {

// Codes shown under the name of another country.
const std::map<std::string, std::string, std::less<>> exceptionCountryList{{"HK", "CN"}};

std::string getCountryCode(const std::string& code) {
    const auto it = exceptionCountryList.find(code);
    return it == exceptionCountryList.end() ? code : it->second;
}

}  // namespace

std::string Vpn::countryName(const DisplayFormat& format) const {
    if (country.empty()) {
        return yourIpDisplay();
    }
    try {
        std::string code = country;
        std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) {
            // Converted by hand, so the C locale has no influence; the exception map's key is in
            // capitals.
            return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        });
        // "hk" becomes "HK" and then "CN" for the name only; countryIcon uses the stored code
        // unchanged.
        code = getCountryCode(code);
        if (const auto* entry = findCountry(code)) {
            const auto name = Utils::getCountryName(*entry, format);
            return name.empty() ? code : name;
        }
    } catch (const std::exception&) {
        // Shown like a server without a country.
    }
    return yourIpDisplay();
}

QString Vpn::countryIcon() const {
    return Utils::getCountryImage(country);
}

std::string Vpn::yourIpDisplay() const {
    // A public server's domain is shown only as its hash text; other addresses appear as they are.
    return isPublic && Validator::isDomain(ip) ? stringHashText(ip) : ip;
}
