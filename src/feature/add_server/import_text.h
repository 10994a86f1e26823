#pragma once

// The text half of the import, without storage or network: what a pasted text or a downloaded
// list holds, and the specification of one link. Everything here reads outside text, so it fails
// only with the system's typed errors.
//
// A whole text in base64 is read as other tools write it (Base64::tryDecodeLoose): white space
// anywhere, wrapped lines, no padding and the URL-safe alphabet are all fine.

#include <string>
#include <string_view>
#include <vector>

#include "core/utils/share_link/vpn_config.h"

class OwnLinkCodec;

namespace ImportText {

// The start of a server-list address, which the import downloads.
inline constexpr std::string_view listAddressPrefix = "http";

// A text that is base64 as a whole stands for what it encodes (malformed UTF-8 in it becomes
// U+FFFD); any other text is read as it is. FormatError for a text longer than
// InputLimits::pastedTextBytes.
std::string decodePasted(std::string_view text);
// A downloaded list: read as it is when it holds a link prefix, else as base64. FormatError when
// longer than InputLimits::pastedTextBytes, ListWithoutLinksError when it is not base64.
std::string decodeList(std::string_view body);
// The links of a downloaded list; ListWithoutLinksError when it holds none (and the errors of
// decodeList).
std::vector<std::string> listLinks(std::string_view body);
// Whether the import field may hold the text: it holds a link prefix or starts with "http" (after
// white space), as it is or once decoded from base64.
bool isAcceptable(std::string_view text);
// Every line that begins with a link prefix or "http(s)://", in text order.
std::vector<std::string> links(std::string_view text);

// The specification of one link: an own server link ("skarnelio://") opened with the codec and
// read as a stored specification, any other link parsed as a share link. Not yet checked against
// what the core accepts (VpnConfig::prepareOutbound does that).
VpnConfig parseLink(std::string_view link, const OwnLinkCodec& codec);

}  // namespace ImportText
