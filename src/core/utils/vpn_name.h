#pragma once

#include <string>

#include "core/model/vpn.h"

// The name that tells the user which server this is, where the window speaks of one server (the
// main card, a lost connection, a switch): its remark, else its shown address and port.
namespace VpnName {

std::string of(const Vpn& vpn);

}  // namespace VpnName
