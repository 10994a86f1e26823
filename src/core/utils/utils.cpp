/*
 * Turns locale, country and speed values into what the window shows. The display name of a country
 * comes from the format first and falls back to the overload that reads the country table, while
 * pictures are chosen by the code alone. Speeds are scaled by powers of 1024 before the format and
 * the localised unit complete the text.
 */
#include "core/utils/utils.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include <QLocale>

#include "base/text/utf16.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"

std::string Utils::localeLanguage() {
    const QString name = QLocale().name();
    // The "C" locale of a bare Linux environment has a one-letter name.
    return name.size() < 2 ? std::string("en") : toStdString(name.left(2));
}

std::string Utils::getCountryName(const Country& country) {
    // The cast matters: std::tolower is undefined for a negative char.
    const auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    if (country.alpha2.size() == 2 && lower(country.alpha2[0]) == 'i' &&
        lower(country.alpha2[1]) == 'r') {
        return "Iran";
    }
    return std::string(country.name);
}

std::string Utils::getCountryName(const Country& country, const DisplayFormat& format) {
    const QString shown = format.countryName(country.alpha2);
    return shown.isEmpty() ? getCountryName(country) : shown.toStdString();
}

QString Utils::getCountryImage(std::string_view code, bool isIP) {
    if (code == "ir") {
        return QStringLiteral(":/assets/iran_flag.png");
    }
    if (code.empty()) {
        return isIP ? QStringLiteral(":/assets/ip.png") : QStringLiteral(":/assets/globe.png");
    }
    // The code becomes part of a resource path, so nothing but two letters a to z may reach it.
    // Capitals fail too: "US" gives the globe.
    const bool twoLowerLetters =
        code.size() == 2 && code[0] >= 'a' && code[0] <= 'z' && code[1] >= 'a' && code[1] <= 'z';
    if (!twoLowerLetters) {
        return QStringLiteral(":/assets/globe.png");
    }
    return QStringLiteral(":/flags/%1.png").arg(QLatin1String(code.data(), 2));
}

QString Utils::parseSpeed(double bytesPerSecond, const DisplayFormat& format,
                          const AppLocalizations& texts) {
    struct Unit {
        double size;
        // A member pointer lets the table be constexpr while the unit's text still comes from the
        // `texts` of each call.
        QString (AppLocalizations::*name)() const;
        int decimals;
    };
    static constexpr Unit units[] = {{1.0, &AppLocalizations::unitBytesPerSecond, 1},
                                     {1024.0, &AppLocalizations::unitKilobytesPerSecond, 1},
                                     {1048576.0, &AppLocalizations::unitMegabytesPerSecond, 1},
                                     {1073741824.0, &AppLocalizations::unitGigabytesPerSecond, 2}};
    // Each limit belongs to the next unit; whatever is not below the last limit (NaN included)
    // is given in GB/s.
    std::size_t index = 0;
    // For 1536 the loop passes 1024 and stops below 1048576, so index 1 gives 1536 / 1024 = 1.5
    // KB/s. The bound of 3 keeps index + 1 inside the table.
    while (index < 3 && !(bytesPerSecond < units[index + 1].size)) {
        ++index;
    }
    const Unit& unit = units[index];
    return format.quantity(bytesPerSecond / unit.size, unit.decimals, (texts.*unit.name)());
}
