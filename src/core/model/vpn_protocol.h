#pragma once

// The protocols of a server, with their share-link prefixes. The wire name (JSON, database) is the
// member's name (enumName, requireEnumFromName). `warp` shares the prefix of `wireguard`; `none`
// means no protocol chosen, and its prefix "none" is no link prefix.

#include <span>
#include <string>
#include <string_view>

#include <QString>

#include "core/model/enum_names.h"

class AppLocalizations;

enum class VPNProtocol {
    vmess,
    trojan,
    vless,
    shadowsocks,
    socks,
    wireguard,
    warp,
    ssh,
    skarnelio,
    none
};

constexpr EnumDescription<10> describeEnum(VPNProtocol) {
    return {"VPNProtocol",
            {"vmess", "trojan", "vless", "shadowsocks", "socks", "wireguard", "warp", "ssh",
             "skarnelio", "none"}};
}

namespace VPNProtocols {

// "vmess://" and so on; "none" for `none`.
std::string_view prefix(VPNProtocol protocol);
// The link prefixes of every member but `none`, in member order, joined by "|" as they are (the
// wireguard prefix stands twice). The line pattern of link extraction is built from it.
const std::string& regex();
// True when the text holds none of those prefixes anywhere (case-sensitive).
bool isNotValidUrl(std::string_view text);
// The choices of the server form: every member but `skarnelio`, in member order.
std::span<const VPNProtocol> dropDownOptions();
// The protocol's name as the forms and lists show it, the same in every language; for `none` the
// localised request to choose one.
QString getTitle(VPNProtocol protocol, const AppLocalizations& texts);

}  // namespace VPNProtocols
