// Arbitrary bytes as a share link. A link that is not one must fail with one of our typed errors;
// one that parses must survive the round trip through its stored form.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/errors/errors.h"
#include "core/utils/share_link/vpn_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view link(reinterpret_cast<const char*>(data), size);
    try {
        const VpnConfig config = VpnConfig::parse(link);
        const VpnConfig stored = VpnConfig::fromJson(config.vpnSpecificationString());
        if (!(stored.vpnSpecification() == config.vpnSpecification()) ||
            stored.protocol() != config.protocol()) {
            std::abort();
        }
        (void)config.remark();
    } catch (const AppError&) {
    }
    return 0;
}
