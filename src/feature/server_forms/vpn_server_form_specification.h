#pragma once

// The form state and a server's specification map, both ways. Saving writes the keys of the
// variant in their fixed order (the key order of the stored JSON); loading reads every key saving
// writes, and missing or unknown values take the defaults of the form, so that any stored map
// gives a form.

#include <optional>
#include <string>

#include "core/model/specification_map.h"
#include "feature/server_forms/vpn_server_form_state.h"

namespace ServerFormSpecification {

// The map that saving stores; nothing for the none and warp variants, which are never saved
// from the form.
std::optional<SpecificationMap> toSpecification(const VpnServerFormState& state);

// The variant of the protocol filled from the map, with uuid = id; the blank none state for none
// and skarnelio.
VpnServerFormState fromSpecification(VPNProtocol protocol, const SpecificationMap& map,
                                     std::optional<std::string> id);

// The head type as the map stores it: "wechat-video" for wechatVideo, any other text unchanged.
std::optional<std::string> storedHeadType(const std::optional<std::string>& headType);

}  // namespace ServerFormSpecification
