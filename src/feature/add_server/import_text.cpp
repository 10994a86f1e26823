#include "feature/add_server/import_text.h"

#include "base/text/base64.h"
#include "core/model/vpn_protocol.h"
#include "core/utils/share_link/input_limits.h"
#include "core/utils/share_link/own_link_codec.h"
#include "core/utils/utf8.h"
#include "core/utils/validator.h"

namespace {

std::string_view trimLineBreaks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

namespace ImportText {

std::string decodePasted(std::string_view text) {
    InputLimits::requireAtMost(text, InputLimits::pastedTextBytes, "Pasted text");
    if (!Validator::isBase64(text)) {
        return std::string(text);
    }
    return toValidUtf8(Base64::decode(text));
}

std::string decodeList(std::string_view body) {
    InputLimits::requireAtMost(body, InputLimits::pastedTextBytes, "Subscription body");
    if (!VPNProtocols::isNotValidUrl(body)) {
        return std::string(body);
    }
    return toValidUtf8(Base64::decode(trimLineBreaks(body)));
}

bool isAcceptable(std::string_view text) {
    return !VPNProtocols::isNotValidUrl(text) || text.starts_with("http") ||
           Validator::isBase64(text);
}

std::vector<std::string> links(std::string_view text) {
    return Validator::extractUrls(text);
}

VpnConfig parseLink(std::string_view link, const OwnLinkCodec& codec) {
    if (OwnLinkCodec::isOwnLink(link)) {
        return VpnConfig::fromJson(codec.open(link));
    }
    return VpnConfig::parse(link);
}

}  // namespace ImportText
