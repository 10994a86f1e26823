#pragma once

#include "core/model/specification_map.h"
#include "core/model/v2ray/stream_settings.h"
#include "core/model/vpn_protocol.h"

// Transport and security of a VMess, VLESS or Trojan server's outbound. A Trojan specification
// without a security setting is given "tls" (the protocol runs only over TLS), in the map itself,
// so that a stored server keeps it. A TLS specification that does not say whether an insecure
// certificate is accepted ("allowInsecure" absent or empty) takes `defaultAllowInsecure`.
V2Ray::StreamSettings proxyStreamSettings(SpecificationMap& specification, VPNProtocol protocol,
                                          bool defaultAllowInsecure);
