#include <gtest/gtest.h>

#include <string>

#include "core/model/geo_data.pb.h"
#include "feature/geo_data/geo_dat_footer.h"

namespace {

namespace router = xray::app::router;

const std::string sha256(64, 'a');
const std::string md5 = "0123456789abcdef0123456789ABCDEF";

struct FooterCase {
    const char* name;
    std::string content;
    std::string footer;  // what follows the content; cut off when it is a checksum footer
    bool stripped;
};

// A geoip list whose last range has prefix 48: its last byte is '0' (0x30), a hex digit that
// stands right before a footer.
std::string listEndingInHexDigit() {
    router::GeoIPList list;
    router::GeoIP* entry = list.add_entry();
    entry->set_country_code("DE");
    router::CIDR* cidr = entry->add_cidr();
    cidr->set_ip(
        std::string("\x20\x01\x0d\xb8\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16));
    cidr->set_prefix(48);
    return list.SerializeAsString();
}

TEST(GeoDatFooter, CutsExactlyTheChecksumBeforeAMarker) {
    const std::string content =
        "\x0a\x04\x0a\x02"
        "cn";
    const FooterCase cases[] = {
        {"sha256 and dlc marker", content, sha256 + "  dlc.dat\n", true},
        {"md5 and geoip marker", content, md5 + "  geoip.dat\n", true},
        {"31 digits", content, md5.substr(1) + "  geoip.dat\n", false},
        {"no marker", content, "", false},
        {"marker without digits", content, "  dlc.dat\n", false},
        // The first marker does not qualify, so the second is tried.
        {"both markers, only geoip qualifies", content, md5 + "  geoip.dat\n  dlc.dat\n", true},
        // 64 digits and more: exactly 64 go, the content's own hex bytes stay.
        {"content ends in hex digits", content + "beef", sha256 + "  dlc.dat\n", true},
        {"last range /48, md5", listEndingInHexDigit(), md5 + "  geoip.dat\n", true},
        {"last range /48, sha256", listEndingInHexDigit(), sha256 + "  geoip.dat\n", true},
    };
    for (const auto& c : cases) {
        const std::string data = c.content + c.footer;
        EXPECT_EQ(GeoDatFooter::contentLength(data), c.stripped ? c.content.size() : data.size())
            << c.name;
    }
}

TEST(GeoDatFooter, AListEndingInAHexDigitParsesBackWhole) {
    const std::string content = listEndingInHexDigit();
    ASSERT_EQ(content.back(), '0');
    const std::string data = content + md5 + "  geoip.dat\n";
    router::GeoIPList parsed;
    ASSERT_TRUE(
        parsed.ParseFromArray(data.data(), static_cast<int>(GeoDatFooter::contentLength(data))));
    ASSERT_EQ(parsed.entry_size(), 1);
    EXPECT_EQ(parsed.entry(0).cidr(0).prefix(), 48u);
}

}  // namespace
