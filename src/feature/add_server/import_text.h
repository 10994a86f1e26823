#pragma once

// The text half of the import, without storage or network: what a pasted text or a downloaded
// list holds, and the specification of one link. Everything here reads outside text, so it fails
// only with the system's typed errors.

#include <string>
#include <string_view>
#include <vector>

#include "core/utils/share_link/vpn_config.h"

class OwnLinkCodec;

namespace ImportText {

// A text that is base64 as a whole stands for what it encodes (malformed UTF-8 in it becomes
// U+FFFD); any other text is read as it is. FormatError for a text longer than
// InputLimits::pastedTextBytes.
std::string decodePasted(std::string_view text);
// A downloaded list: read as it is when it holds a link prefix, else as base64 (line breaks
// around it allowed). FormatError when it is neither, or longer than InputLimits::pastedTextBytes.
std::string decodeList(std::string_view body);
// Whether the import field may hold the text: it holds a link prefix, starts with "http", or is
// base64 as a whole (so the empty text passes too).
bool isAcceptable(std::string_view text);
// Every line that begins with a link prefix or "http(s)://", in text order.
std::vector<std::string> links(std::string_view text);

// The specification of one link: an own server link ("skarnelio://") opened with the codec and
// read as a stored specification, any other link parsed as a share link. Not yet checked against
// what the core accepts (VpnConfig::prepareOutbound does that).
VpnConfig parseLink(std::string_view link, const OwnLinkCodec& codec);

}  // namespace ImportText
