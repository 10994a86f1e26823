#pragma once

// Record JSON forms write every key, an absent value as null.

#include <optional>

#include "base/json/strict_json.h"

template <class T>
Json jsonOrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}
