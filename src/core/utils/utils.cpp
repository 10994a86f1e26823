#include "core/utils/utils.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include <QLocale>

#include "base/text/utf16.h"
#include "l10n/app_language.h"

std::string Utils::localeLanguage() {
    const QString name = QLocale().name();
    // The "C" locale of a bare Linux environment has a one-letter name.
    return name.size() < 2 ? std::string("en") : toStdString(name.left(2));
}

bool Utils::isDirectionRTL(std::string_view language) {
    return AppLanguage::isRightToLeft(language);
}

std::string Utils::getCountryName(const Country& country) {
    const auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    if (country.alpha2.size() == 2 && lower(country.alpha2[0]) == 'i' &&
        lower(country.alpha2[1]) == 'r') {
        return "Iran";
    }
    return std::string(country.name);
}

QString Utils::getCountryImage(std::string_view code, bool isIP) {
    if (code == "ir") {
        return QStringLiteral(":/assets/iran_flag.png");
    }
    if (code.empty()) {
        return isIP ? QStringLiteral(":/assets/ip.png") : QStringLiteral(":/assets/globe.png");
    }
    const bool twoLowerLetters =
        code.size() == 2 && code[0] >= 'a' && code[0] <= 'z' && code[1] >= 'a' && code[1] <= 'z';
    if (!twoLowerLetters) {
        return QStringLiteral(":/assets/globe.png");
    }
    return QStringLiteral(":/flags/%1.png").arg(QLatin1String(code.data(), 2));
}

std::string Utils::parseSpeed(double bytesPerSecond) {
    struct Unit {
        double size;
        const char* prefix;
        int decimals;
    };
    static constexpr Unit units[] = {
        {1.0, "", 1}, {1024.0, "K", 1}, {1048576.0, "M", 1}, {1073741824.0, "G", 2}};
    // Each limit belongs to the next unit; whatever is not below the last limit (NaN included)
    // is given in GB/s.
    std::size_t index = 0;
    while (index < 3 && !(bytesPerSecond < units[index + 1].size)) {
        ++index;
    }
    const Unit& unit = units[index];
    const double value = bytesPerSecond / unit.size;
    std::string number;
    if (std::isnan(value)) {
        number = "NaN";
    } else if (std::isinf(value)) {
        number = value > 0 ? "Infinity" : "-Infinity";
    } else {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", unit.decimals, value);
        number = buffer;
    }
    return number + " " + unit.prefix + "B/s";
}
