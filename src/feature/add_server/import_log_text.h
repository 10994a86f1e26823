#pragma once

// What the import may write about a link or a list address in logs and crash reports: the scheme
// and the server's host and port, never the rest. A share link carries passwords and user ids, a
// decrypted own link the whole specification, and a list address often a token in its path or
// query.

#include <string>
#include <string_view>

class VpnConfig;

namespace ImportLogText {

// "vless://host:port" when the link was parsed, else its scheme ("vmess://"), or "link" for a
// text without one.
std::string ofLink(std::string_view link, const VpnConfig* parsed);
// "https://host:port" of a list address; "url" when it has no host.
std::string ofUrl(std::string_view url);

}  // namespace ImportLogText
