#include <gtest/gtest.h>

#include "core/model/vpn_protocol.h"
#include "core/model/vpn_status.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"

TEST(DisplayValues, SpeedTexts) {
    struct Case {
        double speed;
        std::optional<double> yourSpeed;
        std::string speedDisplay;
        std::string yourSpeedMS;
    } cases[] = {
        {0, 0.0, "N/A", "0 ms"},
        {0, std::nullopt, "N/A", "N/A"},
        {0, 87.5, "88 ms", "88 ms"},
        {0, 86.5, "87 ms", "87 ms"},  // halves away from zero, not to even
        {0, 86.4, "86 ms", "86 ms"},
        {0, -1.0, "-1 ms", "-1 ms"},  // a failed delay measurement
        {0, -0.4, "0 ms", "0 ms"},
        {3, 120.0, "3.00 Mps", "120 ms"},
        {12.5, std::nullopt, "12.50 Mps", "N/A"},
        {0.005, 7.0, "0.01 Mps", "7 ms"},
        {1234.567, 0.0, "1234.57 Mps", "0 ms"},
    };
    for (const auto& c : cases) {
        VpnStatus status;
        status.speed = c.speed;
        status.yourSpeed = c.yourSpeed;
        EXPECT_EQ(status.speedDisplay(), c.speedDisplay)
            << c.speed << " " << c.yourSpeed.value_or(-99);
        EXPECT_EQ(status.yourSpeedMS(), c.yourSpeedMS) << c.yourSpeed.value_or(-99);
    }
}

TEST(DisplayValues, ProtocolTitlesAreTheirNamesButNoneFollowsTheLanguage) {
    for (const auto& code : AppLanguage::supportedCodes()) {
        const auto texts = lookupAppLocalizations(code);
        for (const auto protocol : enumMembers<VPNProtocol>()) {
            const auto name = enumName(protocol);
            EXPECT_EQ(VPNProtocols::getTitle(protocol, *texts),
                      protocol == VPNProtocol::none
                          ? texts->chooseProtocol()
                          : QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())))
                << code << " " << name;
        }
    }
    const auto english = lookupAppLocalizations("en");
    EXPECT_EQ(VPNProtocols::getTitle(VPNProtocol::shadowsocks, *english),
              QStringLiteral("shadowsocks"));
    EXPECT_EQ(VPNProtocols::getTitle(VPNProtocol::none, *english),
              QStringLiteral("Choose a protocol"));
}
