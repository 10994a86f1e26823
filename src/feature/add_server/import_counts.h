#pragma once

#include <cstddef>

#include "feature/add_server/refused_links.h"

// How many links of one import or refresh became servers, and those that did not, by why.
struct ImportCounts {
    std::size_t added = 0;
    RefusedLinks notAdded;

    ImportCounts& operator+=(const ImportCounts& other);
};
