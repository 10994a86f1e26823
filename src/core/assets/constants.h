#pragma once

#include <vector>

#include "core/model/domain.h"

class Constants final {
public:
    // The built-in connection-test sites, the check sites a new database starts with. The first
    // is the address the speed tests fetch through a server. Built once, on first use; every row
    // carries that moment as its creation date.
    static const std::vector<Domain>& connectionTestUrl();
};
