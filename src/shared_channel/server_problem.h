#pragma once

#include "core/model/enum_names.h"

// Why traffic stopped passing through a server, as far as the core host can tell from outside: it
// does not answer at all (or the host cannot tell more), it offers a TLS certificate that the
// connection does not trust, or it takes the connection but carries nothing while the check sites
// answer without it (a wrong user id or password, an expired account). Sent by its member name.
enum class ServerProblem { silent, certificate, credentials };

constexpr EnumDescription<3> describeEnum(ServerProblem) {
    return {"ServerProblem", {"silent", "certificate", "credentials"}};
}
