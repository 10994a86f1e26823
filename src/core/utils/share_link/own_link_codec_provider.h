#pragma once

#include "base/provider/provider.h"
#include "core/utils/share_link/own_link_codec.h"

// The codec of own links under the link key, a build setting: start-up overrides it, tests give a
// key of their own.
inline const Provider<OwnLinkCodec> ownLinkCodecProvider{"ownLinkCodecProvider",
                                                         Provider<OwnLinkCodec>::Unimplemented{}};
