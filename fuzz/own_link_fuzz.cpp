// Arbitrary bytes as an own encrypted link, opened as the import opens it: the link decoded and
// decrypted, its plain text read as a stored specification. Failures must be our typed errors.
#include <cstdint>
#include <string_view>

#include "base/errors/errors.h"
#include "core/utils/share_link/own_link_codec.h"
#include "core/utils/share_link/vpn_config.h"

namespace {

// The key of the seed corpus (fuzz/corpus/own_link); no build's key.
constexpr std::string_view fuzzLinkKey = "FuzzLinkKey-0123456789abcdefghij";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const OwnLinkCodec codec(fuzzLinkKey);
    const std::string_view link(reinterpret_cast<const char*>(data), size);
    try {
        const std::string plain = codec.open(link);
        if (!OwnLinkCodec::isSubscriptionLink(link)) {
            (void)VpnConfig::fromJson(plain);
        }
    } catch (const AppError&) {
    }
    return 0;
}
