/*
 * Turns outside text into links and links into specifications. Pasted text and downloaded bodies
 * are decoded first, then split by links(), and each link goes through parseLink(). The functions
 * keep no state and can run on any thread.
 */
#include "feature/add_server/import_text.h"

#include <algorithm>

#include "base/text/ascii_space.h"
#include "base/text/base64.h"
#include "core/model/vpn_protocol.h"
#include "core/utils/share_link/input_limits.h"
#include "core/utils/share_link/own_link_codec.h"
#include "core/utils/utf8.h"
#include "core/utils/validator.h"
#include "feature/add_server/no_links_error.h"

namespace {

bool holdsLinkPrefix(std::string_view text) {
    return !VPNProtocols::isNotValidUrl(text);
}

// What the field may hold as it is: a link prefix anywhere, or a list address first.
bool isPlainlyAcceptable(std::string_view text) {
    const auto first = std::find_if_not(text.begin(), text.end(), isAsciiSpace);
    return holdsLinkPrefix(text) ||
           std::string_view(first, text.end()).starts_with(ImportText::listAddressPrefix);
}

}  // namespace

namespace ImportText {

std::string decodePasted(std::string_view text) {
    InputLimits::requireAtMost(text, InputLimits::pastedTextBytes, "Pasted text");
    // Base64 is tried first here; a plain link has a ":" outside that alphabet, so it does not
    // decode and is kept as it is.
    std::optional<std::string> bytes = Base64::tryDecodeLoose(text);
    return bytes ? toValidUtf8(*bytes) : std::string(text);
}

std::string decodeList(std::string_view body) {
    InputLimits::requireAtMost(body, InputLimits::pastedTextBytes, "Subscription body");
    // The order is the reverse of decodePasted: a body with a visible link is never tried as
    // base64.
    if (holdsLinkPrefix(body)) {
        return std::string(body);
    }
    std::optional<std::string> bytes = Base64::tryDecodeLoose(body);
    if (!bytes) {
        throw ListWithoutLinksError();
    }
    return toValidUtf8(*bytes);
}

std::vector<std::string> listLinks(std::string_view body) {
    std::vector<std::string> found = links(decodeList(body));
    // Covers a body that decoded well but encodes something other than links.
    if (found.empty()) {
        throw ListWithoutLinksError();
    }
    return found;
}

bool isAcceptable(std::string_view text) {
    if (isPlainlyAcceptable(text)) {
        return true;
    }
    // Only a text that does not pass as it stands is decoded, and the same test is then put to the
    // decoded bytes.
    const std::optional<std::string> bytes = Base64::tryDecodeLoose(text);
    return bytes && isPlainlyAcceptable(*bytes);
}

std::vector<std::string> links(std::string_view text) {
    return Validator::extractUrls(text);
}

VpnConfig parseLink(std::string_view link, const OwnLinkCodec& codec) {
    if (OwnLinkCodec::isOwnLink(link)) {
        // An own link opens to JSON, which a share-link parser could not read, so the prefix has
        // to be tested first.
        return VpnConfig::fromJson(codec.open(link));
    }
    return VpnConfig::parse(link);
}

}  // namespace ImportText
