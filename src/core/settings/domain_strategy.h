#pragma once

#include "core/model/enum_names.h"

// How the core routes a connection whose destination is a domain: by the domain only, by its
// address when no domain rule matched, or by its address at once.
enum class DomainStrategy { asIS, ipIfNonMatch, ipOnDemand };

constexpr EnumDescription<3> describeEnum(DomainStrategy) {
    return {"DomainStrategy", {"asIS", "ipIfNonMatch", "ipOnDemand"}};
}
